#pragma once
#include <functional>
#include <vector>

#include "platform/render/draw_list.h"

namespace fw {

class World;
class Camera;

// Turns the live scene into a DrawList. Meshes, lights, decals and the camera are gathered
// here; other facilities (particles, UI) add their part through contributors.
class SceneDrawing {
 public:
  using Contributor = std::function<void(World&, const Camera&, DrawList&)>;
  void addContributor(Contributor c) { contributors_.push_back(std::move(c)); }

  // The first enabled, active camera renders; false when there is none.
  bool build(World& world, DrawList& out) const;

 private:
  std::vector<Contributor> contributors_;
};

}  // namespace fw
