#include "camera/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/euler.h"
#include "platform/input/touch_input.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {
namespace {
float ease(float t) {
  const float c = std::clamp(t, 0.0f, 1.0f);
  return 3.0f * c * c - 2.0f * c * c * c;
}
// The rig's pitch read back from its rotation, which gives it as 0 to 360 degrees: a view that
// looks up (the show's sideways framing) has a negative pitch, which its clamp range and the far
// view's way back expect.
float signedPitch(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }
}  // namespace

void CameraController::reflect(TypeBuilder<CameraController>& t) {
  t.base<Component>();
  t.field("Enabled", &CameraController::Enabled);
  t.field("Cam", &CameraController::Cam);
  t.field("CamMove", &CameraController::CamMove);
  t.field("ZoomMove", &CameraController::ZoomMove);
  t.field("ZoomCondtn", &CameraController::ZoomCondtn);
  t.field("CamFarMode", &CameraController::CamFarMode);
  t.field("FarMove", &CameraController::FarMove);
  t.field("FarCondtn", &CameraController::FarCondtn);
  t.field("MainCamera", &CameraController::MainCamera);
  t.field("RotationSpeed", &CameraController::RotationSpeed);
  t.field("FarRotationSpeed", &CameraController::FarRotationSpeed);
  t.field("RotSpeed", &CameraController::RotSpeed);
  t.field("AngleSpeed", &CameraController::AngleSpeed);
  t.field("FarAngleSpeed", &CameraController::FarAngleSpeed);
  t.field("Inertia", &CameraController::Inertia);
  t.field("AnglSpeed", &CameraController::AnglSpeed);
  t.field("AngleStart", &CameraController::AngleStart);
  t.field("AngleClampMin", &CameraController::AngleClampMin);
  t.field("AngleClampMax", &CameraController::AngleClampMax);
  t.field("SmoothClampMin", &CameraController::SmoothClampMin);
  t.field("SmoothClampMax", &CameraController::SmoothClampMax);
  t.field("ZoomStart", &CameraController::ZoomStart);
  t.field("ZoomStartPos", &CameraController::ZoomStartPos);
  t.field("TZoomSpeed", &CameraController::TZoomSpeed);
  t.field("TFarZoomSpeed", &CameraController::TFarZoomSpeed);
  t.field("TZSpeed", &CameraController::TZSpeed);
  t.field("ZoomClampMin", &CameraController::ZoomClampMin);
  t.field("ZoomClampMax", &CameraController::ZoomClampMax);
  t.field("ZClampMin", &CameraController::ZClampMin);
  t.field("ZClampMax", &CameraController::ZClampMax);
  t.field("FarAngleStart", &CameraController::FarAngleStart);
  t.field("FarAngleClampMin", &CameraController::FarAngleClampMin);
  t.field("FarAngleClampMax", &CameraController::FarAngleClampMax);
  t.field("FarZoomStart", &CameraController::FarZoomStart);
  t.field("FarZoomClampMin", &CameraController::FarZoomClampMin);
  t.field("FarZoomClampMax", &CameraController::FarZoomClampMax);
  t.field("CameraY", &CameraController::CameraY);
  t.field("FarCameraY", &CameraController::FarCameraY);
  t.field("PointSpeedX", &CameraController::PointSpeedX);
  t.field("PointSpeedY", &CameraController::PointSpeedY);
  t.field("t3", &CameraController::t3);
  t.field("ZoomCenterPos", &CameraController::ZoomCenterPos);
  t.field("TZoomDist", &CameraController::TZoomDist);
  t.field("TZoomOldDist", &CameraController::TZoomOldDist);
  t.field("TZoomDelta", &CameraController::TZoomDelta);
  t.field("TZoomMoveSpeed", &CameraController::TZoomMoveSpeed);
  t.field("AR", &CameraController::AR);
  t.field("PointPos", &CameraController::PointPos);
  t.field("PointDelta", &CameraController::PointDelta);
  t.field("PointLastPos", &CameraController::PointLastPos);
  t.field("TargetLupa", &CameraController::TargetLupa);
  t.field("LupaImage", &CameraController::LupaImage);
  t.field("LupaM", &CameraController::LupaM);
  t.field("LupaP", &CameraController::LupaP);
  t.field("SidewaysZoom", &CameraController::SidewaysZoom);
  t.method("ZoomButton", &CameraController::ZoomButton);
  t.method("AutoZoom", &CameraController::AutoZoom);
}

// Halves the angle and converts it to radians in one step (360 rather than 180), divides the
// tangent by width over height, then doubles back to degrees. With 40 degrees and an aspect of
// 0.5, tan(20) = 0.364 becomes 0.728, which gives about 72 degrees. The aspect must not be zero.
float CameraController::CalcVerticalFOV(float hFOVInDeg, float aspectRatio) {
  const float h = hFOVInDeg * float(M_PI) / 360.0f;
  return 2.0f * std::atan(std::tan(h) / aspectRatio) * 180.0f / float(M_PI);
}

void CameraController::onCreate() { fitViewToScreen(); }

void CameraController::fitViewToScreen() {
  Camera* cam = Cam.get();
  if (!cam) return;
  if (!(sceneFov_ > 0.0f)) sceneFov_ = cam->fieldOfView;
  const float aspect = cam->aspect();
  if (aspect == fovAspect_) return;
  fovAspect_ = aspect;
  // Narrower than 9:16: keep the horizontal view at 40 degrees so items fit the width.
  cam->fieldOfView = aspect < 0.5625f ? CalcVerticalFOV(40.0f, aspect) : sceneFov_;
}

void CameraController::start() {
  MainCamera = node().child(0);
  const int w = Cam ? Cam->pixelWidth() : 1;
  const int h = Cam ? Cam->pixelHeight() : 1;
  // Height over width, the inverse of the aspect that onCreate() uses. A width of zero gives 0
  // instead of a division by zero.
  AR = w > 0 ? float(h) / float(w) : 0.0f;
  if (TouchInput* in = world().service<TouchInput>()) in->setMultiTouchEnabled(true);
}

void CameraController::update() {
  fitViewToScreen();
  if (Enabled) followScreenShape();
  if (Enabled) touchSection();
  inertiaSection();
  zoomTransition();
  farTransition();
}

void CameraController::showLupa(const PicturePtr& picture) {
  // The sign is tested before the cast, since a negative index would become a huge size_t. An
  // index outside the list changes no picture.
  if (TargetLupa < 0 || size_t(TargetLupa) >= LupaImage.size()) return;
  if (UiImage* img = LupaImage[size_t(TargetLupa)].get()) img->picture = picture;
}

void CameraController::DefaultPos(float StartAngle, float AngleMin, float AngleMax, float ZoomStartPos_,
                                  float ZoomMin, float ZoomMax, float CameraPosY, bool FarMode, glm::vec3 FarPos,
                                  float FarZoomMin, float FarZoomMax, float FarStartAngle, float FarAngleMin) {
  PointSpeedX = 0.0f;
  PointSpeedY = 0.0f;
  ZoomMove = ZoomCondtn = FarMove = FarCondtn = false;
  showLupa(LupaM);
  AngleStart = StartAngle;
  // Limits come from item data; given either way round they still bound one range (the
  // nearest offset is the one closest to 0).
  AngleClampMin = std::min(AngleMin, AngleMax);
  AngleClampMax = std::max(AngleMin, AngleMax);
  ZoomClampMin = std::max(ZoomMin, ZoomMax);
  ZoomClampMax = std::min(ZoomMin, ZoomMax);
  ZoomStart = ZoomStartPos_;
  CameraY = CameraPosY;
  node().setPosition({0.0f, CameraY, 0.0f});
  node().setRotation(eulerToQuat({AngleStart, 0.0f, 0.0f}));
  if (Node* cam = MainCamera.get() ? MainCamera.get() : node().child(0)) {
    cam->setLocalPosition({0.0f, 0.0f, ZoomStart});
    cam->setLocalRotation(glm::quat(1, 0, 0, 0));
  }
  CamFarMode = FarMode;
  if (FarMode) {
    FarCameraY = FarPos.y;
    FarZoomStart = -FarPos.z;
    FarZoomClampMin = std::max(FarZoomMin - FarPos.z, -FarPos.z - FarZoomMax);
    FarZoomClampMax = std::min(FarZoomMin - FarPos.z, -FarPos.z - FarZoomMax);
    FarAngleStart = FarStartAngle;
    FarAngleClampMin = FarAngleMin;
  } else {
    ZoomCenterPos = ZoomStart + (ZoomClampMax - ZoomStart) * 0.5f;
  }
  ChangeV(false);
  presetFarthest_ = ZoomClampMax;
  zoomShare_ = 1.0f;
  followScreenShape();
}

void CameraController::followScreenShape() {
  const float share = Cam && Cam->aspect() > 1.0f ? SidewaysZoom : 1.0f;
  if (share == zoomShare_ || !(share > 0.0f) || !std::isfinite(share)) return;
  const float f = share / zoomShare_;
  zoomShare_ = share;
  // The nearest offset and the start stay: the item seen close before it is lit looks the same.
  ZoomClampMax = std::min(presetFarthest_ * share, ZoomClampMin);
  if (!CamFarMode) ZoomCenterPos = ZoomStart + (ZoomClampMax - ZoomStart) * 0.5f;
  ChangeV(FarCondtn);
  // In the far view the near offsets wait for the way back.
  if (FarCondtn) return;
  if (Node* cam = MainCamera.get() ? MainCamera.get() : node().child(0)) {
    // Zoomed out it stays zoomed out, at the new farthest offset; nearer, inside the new range.
    const glm::vec3 p = cam->localPosition();
    const float z = std::clamp(ZoomCondtn ? p.z * f : p.z, ZoomClampMax, ZoomClampMin);
    cam->setLocalPosition({p.x, p.y, z});
  }
}

// Makes one set of speeds and limits current. The braking zones begin 10 degrees inside the pitch
// limits, so limits of 5 and 80 give 15 and 70. Call it again whenever a source value or FarCondtn
// changes, or the working copies go stale.
void CameraController::ChangeV(bool far) {
  TZSpeed = far ? TFarZoomSpeed : TZoomSpeed;
  ZClampMin = far ? FarZoomClampMin : ZoomClampMin;
  ZClampMax = far ? FarZoomClampMax : ZoomClampMax;
  RotSpeed = far ? FarRotationSpeed : RotationSpeed;
  AnglSpeed = far ? FarAngleSpeed : AngleSpeed;
  SmoothClampMin = (far ? FarAngleClampMin : AngleClampMin) + 10.0f;
  SmoothClampMax = (far ? FarAngleClampMax : AngleClampMax) - 10.0f;
}

void CameraController::ZoomButton() {
  if (!Enabled) return;
  if (CamFarMode)
    Far();
  else
    Zoom();
}

// Moves outwards only. Unlike ZoomButton, a repeated call leaves a camera that is already out
// where it is.
void CameraController::AutoZoom() {
  if (!Enabled) return;
  if (CamFarMode) {
    if (!FarCondtn) Far();
  } else if (!ZoomCondtn) {
    Zoom();
  }
}

void CameraController::Zoom() {
  Node* cam = MainCamera.get();
  if (!cam) return;
  // The move starts from the current offset, which a pinch may have changed, so the camera does
  // not jump.
  ZoomStartPos = cam->localPosition().z;
  t3 = 0.0f;
  // The state flips before the move begins, because zoomTransition picks its target from the new
  // value.
  if (ZoomCondtn) {
    showLupa(LupaM);
    ZoomCondtn = false;
  } else {
    showLupa(LupaP);
    ZoomCondtn = true;
  }
  // Shuts out touches and further zoom calls until zoomTransition finishes.
  Enabled = false;
  ZoomMove = true;
}

void CameraController::Far() {
  Node* cam = MainCamera.get();
  if (!cam) return;
  t3 = 0.0f;
  if (FarCondtn) {
    FarCondtn = false;
    FarZoomStart = cam->localPosition().z;
    FarAngleStart = cam->localEulerAngles().x;
    showLupa(LupaM);
    ChangeV(false);
  } else {
    FarCondtn = true;
    ZoomStart = cam->localPosition().z;
    AngleStart = signedPitch(node().localEulerAngles().x);
    showLupa(LupaP);
    ChangeV(true);
  }
  Enabled = false;
  FarMove = true;
}

void CameraController::zoomTransition() {
  if (!ZoomMove) return;
  // The factor 4 makes the move last a quarter of a second. From -4 to -8, t3 = 0.25 eases to
  // 0.15625 and places the camera at -4.625.
  t3 += 4.0f * unscaledDt();
  const float target = ZoomCondtn ? ZoomClampMax : ZoomStart;
  const float e = ease(t3);
  if (Node* cam = MainCamera.get()) cam->setLocalPosition({0.0f, 0.0f, e * target + (1.0f - e) * ZoomStartPos});
  if (t3 >= 1.0f) {
    ZoomMove = false;
    Enabled = true;
  }
}

// Blends the camera offset, the pivot height and both pitches over half a second. The pivot's
// pitch fades to 0 on the way out while the child takes up the far angle, and the reverse happens
// on the way back.
void CameraController::farTransition() {
  if (!FarMove) return;
  t3 += 2.0f * unscaledDt();
  const float s = ease(t3);
  Node* cam = MainCamera.get();
  float p;
  if (FarCondtn) {
    if (cam) {
      cam->setLocalPosition({0.0f, 0.0f, s * FarZoomStart + (1.0f - s) * ZoomStart});
      // 360 is the same orientation as 0, but blending from it takes the short way to a far angle
      // such as 340, passing 350 halfway.
      cam->setLocalEulerAngles({s * FarAngleStart + (1.0f - s) * 360.0f, 0.0f, 0.0f});
    }
    node().setPosition({0.0f, s * FarCameraY + (1.0f - s) * CameraY, 0.0f});
    p = (1.0f - s) * AngleStart;
  } else {
    if (cam) {
      cam->setLocalPosition({0.0f, 0.0f, s * ZoomStart + (1.0f - s) * FarZoomStart});
      cam->setLocalEulerAngles({s * 360.0f + (1.0f - s) * FarAngleStart, 0.0f, 0.0f});
    }
    node().setPosition({0.0f, s * CameraY + (1.0f - s) * FarCameraY, 0.0f});
    p = s * AngleStart;
  }
  // Yaw is read back from the pivot, so the direction the user had turned to survives the move.
  node().setRotation(eulerToQuat({p, node().eulerAngles().y, 0.0f}));
  if (t3 >= 1.0f) {
    FarMove = false;
    Enabled = true;
  }
}

glm::vec2 CameraController::toViewport(const glm::vec2& px) const {
  return Cam ? Cam->screenToViewport(px) : px;
}

void CameraController::touchSection() {
  TouchInput* in = world().service<TouchInput>();
  if (!in) return;
  // The wheel needs no finger on the screen, so it is handled before the CamMove test.
  wheelZoom(in->wheel());
  const std::vector<Touch>& t = in->touches();
  const size_t n = t.size();
  // A gesture is accepted or refused when its first finger lands. CamMove then stays set until a
  // lone finger lifts, so a drag begun on an element tagged "UI" stays ignored even after it
  // slides off.
  if (!CamMove) {
    if (n >= 1 && t[0].phase == TouchPhase::Began) {
      CamMove = true;
      if (in->overUi(t[0].fingerId)) {
        Node* selected = in->selectedUi();
        if (selected && selected->tag() == "UI") CamMove = false;
      }
      // A finger that lands stops a coasting orbit.
      if (CamMove) PointSpeedX = PointSpeedY = 0.0f;
    }
    if (!CamMove) return;
  }
  if (n == 1) {
    // Screen pixels grow downwards; viewport units grow upwards.
    const float w = Cam ? float(Cam->pixelWidth()) : 1.0f;
    const float h = Cam ? float(Cam->pixelHeight()) : 1.0f;
    // Movement becomes a share of the screen: 108 pixels on a width of 1080 is 0.1. A size of zero
    // gives a value that is not finite, which CameraMove replaces by 0.
    const glm::vec2 d(t[0].deltaPosition.x / w, -t[0].deltaPosition.y / h);
    // The last stretch a finger moved before it lifted still turns the camera, so the turn of
    // a drag does not depend on how many frames it took.
    if (t[0].inProgress() || (t[0].ended() && d != glm::vec2(0.0f))) {
      // A finger that lifts without moving does not get here, since a zero step would pull down
      // the coasting speed it has built up.
      PointDelta = d;
      CameraMove(d);
    }
    if (t[0].ended()) CamMove = false;
  } else if (n == 2) {
    const float dist = glm::distance(toViewport(t[0].position), toViewport(t[1].position));
    // The second finger's landing sets the baseline. Without it the first spread would be measured
    // against the previous pinch and the zoom would jump.
    if (t[1].phase == TouchPhase::Began && std::isfinite(dist)) TZoomOldDist = dist;
    if (t[1].inProgress() && std::isfinite(dist)) {
      TZoomDist = dist;
      TZoomDelta = dist - TZoomOldDist;
      TZoomOldDist = dist;
      pinchBy(TZoomDelta);
    }
    if (t[1].ended()) {
      // A pinch ends without a coast. CamMove stays set, so the finger that remains can go on
      // orbiting.
      PointSpeedX = 0.0f;
      PointSpeedY = 0.0f;
    }
  }
}

// Ten or more notches in one frame count as a spread of one whole screen.
void CameraController::wheelZoom(float notches) {
  // One notch counts as a finger spread of a tenth of the screen.
  if (notches != 0.0f && std::isfinite(notches)) pinchBy(std::clamp(notches, -10.0f, 10.0f) * 0.1f);
}

void CameraController::pinchBy(float spread) {
  Node* cam = MainCamera.get();
  if (!cam) return;
  // The pinch factor is the share of the whole zoom range that a spread of one screen covers,
  // so a small item's short range and a battery's long one feel alike.
  float z = cam->localPosition().z + spread * TZSpeed * (ZClampMin - ZClampMax);
  if (!std::isfinite(z)) return;
  TZoomMoveSpeed = z;
  if (z < ZClampMax)
    z = ZClampMax;
  else if (z > ZClampMin)
    z = ZClampMin;
  cam->setLocalPosition({0.0f, 0.0f, z});
  if (!CamFarMode) {
    // Keeps ZoomCondtn in step with pinching, so the next ZoomButton moves the camera away from
    // the half it is in.
    if (z < ZoomCenterPos && !ZoomCondtn) {
      showLupa(LupaP);
      ZoomCondtn = true;
    } else if (z >= ZoomCenterPos && ZoomCondtn) {
      showLupa(LupaM);
      ZoomCondtn = false;
    }
  }
}

void CameraController::inertiaSection() {
  if (CamMove || (PointSpeedX == 0.0f && PointSpeedY == 0.0f)) return;
  const float dt_ = unscaledDt();
  // Written as a negation so that a NaN step is refused along with zero and negative ones.
  if (!(dt_ > 0.0f)) return;
  // The speeds decay exponentially; each frame turns by the exact integral over the frame, so
  // a coast covers speed / Inertia whatever the frame rate.
  float share = dt_;
  float keep = 1.0f;
  // With no inertia value the speed stays constant and the division is avoided. With Inertia 2, a
  // speed of 60 and a step of 0.5 s, keep is 0.368 and the turn is about 19 of the 30 degrees the
  // whole coast covers.
  if (Inertia > 0.0f) {
    keep = std::exp(-Inertia * dt_);
    share = (1.0f - keep) / Inertia;
  }
  const float yaw = PointSpeedX * share;
  const float pitch = PointSpeedY * share;
  PointSpeedX *= keep;
  PointSpeedY *= keep;
  // Exponential decay never reaches zero by itself. Cutting off small speeds lets the coast end.
  if (std::abs(PointSpeedX) < kYawRestSpeed) PointSpeedX = 0.0f;
  if (std::abs(PointSpeedY) < kPitchRestSpeed) PointSpeedY = 0.0f;
  Move(yaw, pitch);
}

float CameraController::pitchRange() const {
  return FarCondtn ? FarAngleClampMax - FarAngleClampMin : AngleClampMax - AngleClampMin;
}

void CameraController::CameraMove(glm::vec2 Delta) {
  // A finger cannot cross more than the screen in a frame; this also keeps absurd input finite.
  if (!std::isfinite(Delta.x)) Delta.x = 0.0f;
  if (!std::isfinite(Delta.y)) Delta.y = 0.0f;
  Delta = glm::clamp(Delta, glm::vec2(-1.0f), glm::vec2(1.0f));
  // The turn follows the finger's path, not the frame rate: a full-width drag turns RotSpeed
  // degrees, a full-height drag AnglSpeed times the pitch range.
  const float yaw = Delta.x * RotSpeed;
  const float pitch = Delta.y * AnglSpeed * pitchRange();
  Move(yaw, pitch);
  // The coasting speed (degrees per second) follows the finger's recent speed, smoothed so
  // that touch samples arriving at another rate than frames do not make it jitter.
  const float dt_ = unscaledDt();
  if (dt_ > 0.0f) {
    // At 60 frames per second this is about 0.28 of the gap per frame. Steps of zero pull the
    // speed down too, so a finger resting before it lifts loses its flick.
    const float follow = 1.0f - std::exp(-dt_ / kFlickSmoothing);
    PointSpeedX += (yaw / dt_ - PointSpeedX) * follow;
    PointSpeedY += (pitch / dt_ - PointSpeedY) * follow;
  }
}

void CameraController::Move(float yawStep, float pitchStep) {
  const float yaw = node().eulerAngles().y;
  if (FarCondtn) {
    node().setRotation(eulerToQuat({0.0f, yaw + yawStep, 0.0f}));
    if (Node* cam = MainCamera.get()) {
      const float p = cam->eulerAngles().x;
      cam->setLocalEulerAngles({ClampSmooth(p, pitchStep, FarAngleClampMin, FarAngleClampMax), 0.0f, 0.0f});
    }
  } else {
    const float p = ClampSmooth(signedPitch(node().eulerAngles().x), pitchStep, AngleClampMin, AngleClampMax);
    node().setRotation(eulerToQuat({p, yaw + yawStep, 0.0f}));
  }
}
float CameraController::ClampSmooth(float pos, float speed, float min, float max) const {
  if (speed > 0.0f && pos < SmoothClampMin) {
    const float t = SmoothClampMin == min ? 0.0f : std::clamp((pos - SmoothClampMin) / (min - SmoothClampMin), 0.0f, 1.0f);
    speed *= 1.0f - t;
  }
  if (speed < 0.0f && pos > SmoothClampMax) {
    const float t = SmoothClampMax == max ? 0.0f : std::clamp((pos - SmoothClampMax) / (max - SmoothClampMax), 0.0f, 1.0f);
    speed *= 1.0f - t;
  }
  const float v = pos - speed;
  if (v < min) return min;
  if (v > max) return max;
  return v;
}

}  // namespace fw
