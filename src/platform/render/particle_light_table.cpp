/*
 * Merges one batch's lights into the table shared by a draw and returns the index of its list. New
 * lights are written past lightCount, where they do not count yet; both counts move only once the
 * lights and the list are known to fit, so a failed add leaves nothing to undo.
 */
#include "platform/render/particle_light_table.h"

namespace fw {

int ParticleLightTable::add(const LightSet& lights) {
  static_assert(kMaxLightsPerDraw <= 8 && kParticleLightTable < int(kNone), "a list holds eight 8-bit indices");
  uint32_t slot[kMaxLightsPerDraw];
  int added = 0;
  for (int j = 0; j < lights.total(); ++j) {
    int found = -1;
    for (int i = 0; i < lightCount && found < 0; ++i)
      if (positionRange[i] == lights.positionRange[j] && color[i] == lights.color[j]) found = i;
    // Also searches the lights added by this very call, so a light repeated within the set takes
    // one table entry.
    for (int k = 0; k < added && found < 0; ++k)
      if (positionRange[lightCount + k] == lights.positionRange[j] && color[lightCount + k] == lights.color[j])
        found = lightCount + k;
    if (found < 0) {
      if (lightCount + added == kParticleLightTable) return -1;
      found = lightCount + added++;
      positionRange[found] = lights.positionRange[j];  // past lightCount: kept only on success
      color[found] = lights.color[j];
    }
    slot[j] = uint32_t(found);
  }
  uint32_t words[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  for (int j = 0; j < lights.total(); ++j) {
    uint32_t& w = words[j / 4];
    const int shift = 8 * (j % 4);
    // Clears the byte from kNone, then sets it: j = 5 goes to bits 8 to 15 of words[1].
    w = (w & ~(kNone << shift)) | (slot[j] << shift);
  }
  int list = -1;
  for (int i = 0; i < listCount && list < 0; ++i)
    if (lists[i][0] == words[0] && lists[i][1] == words[1]) list = i;
  if (list < 0) {
    if (listCount == kParticleLightLists) return -1;
    list = listCount++;
    lists[list][0] = words[0];
    lists[list][1] = words[1];
  }
  lightCount += added;
  return list;
}

}  // namespace fw
