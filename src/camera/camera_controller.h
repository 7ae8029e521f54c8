#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/graphics/camera.h"
#include "platform/scene/component.h"
#include "platform/ui/picture.h"
#include "platform/ui/ui_image.h"

namespace fw {

// The orbit camera rig. Its node is the pivot (pitch and yaw are the orbit angles, its height
// the pivot height); child 0 is the camera node, which stands on the rig's local Z axis at a
// negative offset. A framing preset places it; one finger orbits, two pinch; the zoom button
// and items that want it move it out (or into a far view) in a short eased transition.
class CameraController : public Component {
  FW_COMPONENT(CameraController)
 public:
  bool Enabled = true;
  Ref<Camera> Cam;
  bool CamMove = false;
  bool ZoomMove = false;
  bool ZoomCondtn = false;
  bool CamFarMode = false;
  bool FarMove = false;
  bool FarCondtn = false;
  Ref<Node> MainCamera;
  float RotationSpeed = 0.0f;  // near view: degrees of yaw per full-width drag
  float FarRotationSpeed = 0.0f;
  float RotSpeed = 0.0f;
  float AngleSpeed = 0.0f;  // near view: share of the pitch range per full-height drag
  float FarAngleSpeed = 0.0f;
  float Inertia = 0.0f;
  float AnglSpeed = 0.0f;
  float AngleStart = 0.0f;
  float AngleClampMin = 0.0f;
  float AngleClampMax = 0.0f;
  float SmoothClampMin = 0.0f;
  float SmoothClampMax = 0.0f;
  float ZoomStart = 0.0f;
  float ZoomStartPos = 0.0f;
  float TZoomSpeed = 0.0f;  // near view: share of the zoom range per screen of finger spread
  float TFarZoomSpeed = 0.0f;
  float TZSpeed = 0.0f;
  float ZoomClampMin = 0.0f;
  float ZoomClampMax = 0.0f;
  float ZClampMin = 0.0f;
  float ZClampMax = 0.0f;
  float FarAngleStart = 0.0f;
  float FarAngleClampMin = 0.0f;
  float FarAngleClampMax = 0.0f;
  float FarZoomStart = 0.0f;
  float FarZoomClampMin = 0.0f;
  float FarZoomClampMax = 0.0f;
  float CameraY = 0.0f;
  float FarCameraY = 0.0f;
  float PointSpeedX = 0.0f;  // coasting yaw speed, degrees per second
  float PointSpeedY = 0.0f;  // coasting pitch speed, degrees per second
  float t3 = 0.0f;
  float ZoomCenterPos = 0.0f;
  float TZoomDist = 0.0f;
  float TZoomOldDist = 0.0f;
  float TZoomDelta = 0.0f;
  float TZoomMoveSpeed = 0.0f;
  float AR = 0.0f;
  glm::vec2 PointPos{0.0f};
  glm::vec2 PointDelta{0.0f};
  glm::vec2 PointLastPos{0.0f};
  int TargetLupa = 0;
  std::vector<Ref<UiImage>> LupaImage;
  PicturePtr LupaM;
  PicturePtr LupaP;
  // While the screen is wider than tall the near view's farthest offset (where the zoom goes
  // out to) is this share of the preset's; set before DefaultPos, followed when the screen turns.
  float SidewaysZoom = 1.0f;

  // Applies a framing preset. Leaves Enabled as it is; the caller sets it.
  void DefaultPos(float StartAngle, float AngleMin, float AngleMax, float ZoomStartPos, float ZoomMin, float ZoomMax,
                  float CameraPosY, bool FarMode, glm::vec3 FarPos, float FarZoomMin, float FarZoomMax,
                  float FarStartAngle, float FarAngleMin);
  void ZoomButton();
  void AutoZoom();

  static float CalcVerticalFOV(float hFOVInDeg, float aspectRatio);

  void onCreate() override;
  void start() override;
  void update() override;

 private:
  // Below these speeds (degrees per second) a coast has come to rest.
  static constexpr float kYawRestSpeed = 0.066f;
  static constexpr float kPitchRestSpeed = 0.06f;
  // Seconds over which the coasting speed follows the finger.
  static constexpr float kFlickSmoothing = 0.05f;

  void ChangeV(bool Far);
  void Zoom();
  void Far();
  void CameraMove(glm::vec2 Delta);
  void Move(float yawStep, float pitchStep);
  float ClampSmooth(float pos, float speed, float min, float max) const;
  void touchSection();
  void pinchBy(float spread);
  void wheelZoom(float notches);
  float pitchRange() const;
  void inertiaSection();
  void zoomTransition();
  void farTransition();
  void showLupa(const PicturePtr& picture);
  glm::vec2 toViewport(const glm::vec2& px) const;
  void followScreenShape();
  // The camera's view follows the screen's shape, set at creation and again whenever it changes.
  void fitViewToScreen();
  float sceneFov_ = 0.0f;   // the camera's vertical view as the scene sets it
  float fovAspect_ = 0.0f;  // the screen shape the view is set for
  float presetFarthest_ = 0.0f;  // the preset's farthest near offset
  float zoomShare_ = 1.0f;       // the share of it now in force
};

}  // namespace fw
