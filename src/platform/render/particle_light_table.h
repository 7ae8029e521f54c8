#pragma once
// The lights of one particle draw that merges several lit batches: a table of distinct lights
// and, per batch, a list of indices into it (the batch's own lights, in their order). Each
// particle takes exactly the lights chosen for its batch, so batches lit by different bursts
// draw together and each still looks as it would alone. No GL here.
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/render/light_select.h"

namespace fw {

constexpr int kParticleLightTable = 48;  // distinct lights in one draw
constexpr int kParticleLightLists = 32;  // distinct light lists in one draw

struct ParticleLightTable {
  static constexpr uint32_t kNone = 0xFF;  // an unused list slot (the list ends there)
  glm::vec4 positionRange[kParticleLightTable];  // xyz position, w range
  glm::vec4 color[kParticleLightTable];          // rgb colour times intensity
  // Eight 8-bit table indices per list, four per word, kNone past the list's end.
  uint32_t lists[kParticleLightLists][2];
  int lightCount = 0;
  int listCount = 0;

  void clear() { lightCount = listCount = 0; }
  // The list of `lights` (an existing one when the same), adding the lights the table lacks;
  // -1, with the table unchanged, when they or a new list do not fit.
  int add(const LightSet& lights);
};

}  // namespace fw
