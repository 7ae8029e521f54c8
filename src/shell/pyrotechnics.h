#pragma once
#include <glm/glm.hpp>

#include "camera/camera_controller.h"
#include "platform/input/touch_input.h"
#include "platform/scene/component.h"
#include "platform/ui/picture.h"

namespace fw {

// The shared state of a catalog item, on its root node: lit flag, show-mode cell, auto-zoom
// wish and the framing numbers. A tap lights the item, or in show mode removes it; when the
// item goes, every effect leftover tagged "Exp" in the scene goes with it, and so does every clone
// the item made (its blasts and smoke, wherever they were placed).
class Pyrotechnics : public Component, public PointerClickHandler {
  FW_COMPONENT(Pyrotechnics)
 public:
  PicturePtr _sprite;
  float StartAngle = 30.0f;
  float _minDistance = 5.0f;
  float _maxDistance = 30.0f;
  float _startDistance = 15.0f;
  float _height = 10.0f;
  bool CamFarMode = false;
  glm::vec3 ViewPos{0.0f, 25.0f, 120.0f};
  float ZoomMin = -30.0f;
  float ZoomMax = 10.0f;
  float FarStartAngle = 0.0f;
  float FarAngleClampMin = 315.0f;
  // Held sideways (the screen wider than tall) the near view's farthest offset, where its zoom
  // goes out to, is this share of `_maxDistance`: an effect that spreads along the ground,
  // framed to fit an upright screen's width, has room to stay nearer on a wide one.
  float SidewaysZoom = 1.0f;
  bool AutoZoom = false;
  bool activ = false;
  bool ShowMode = false;
  int CellId = 0;
  Ref<CameraController> CamContr;

  void onPointerClick() override;
  // Asks the camera rig to zoom out; callers test AutoZoom first.
  void Zoom();
  void SetShowMode(int Cell);
  void ShowDeleteWait(float Wait);
  void onDestroy() override;

 private:
  void ShowPyroDelete();
};

}  // namespace fw
