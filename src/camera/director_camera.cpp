#include "camera/director_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/euler.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/camera.h"
#include "platform/particles/particle_system.h"
#include "platform/input/touch_input.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {
namespace {
// Effects in the air reach this far from their emitter (a burst's spread); those on the ground
// and the items themselves much less.
constexpr float kAerialReach = 7.0f;
constexpr float kAerialHeight = 4.0f;
constexpr float kGroundReach = 1.0f;
constexpr glm::vec4 kLit{1.0f, 0.82f, 0.35f, 1.0f};
constexpr glm::vec4 kUnlit{1.0f, 1.0f, 1.0f, 0.92f};
}  // namespace

void DirectorCamera::reflect(TypeBuilder<DirectorCamera>& t) {
  t.base<Component>();
  t.field("Rig", &DirectorCamera::Rig);
  t.field("Icons", &DirectorCamera::Icons);
  t.field("On", &DirectorCamera::On);
  t.method("Toggle", &DirectorCamera::Toggle);
}

void DirectorCamera::Toggle() {
  if (On)
    handBack();
  else
    takeOver();
}

void DirectorCamera::takeOver() {
  CameraController* rig = Rig.get();
  Node* cam = rig ? rig->MainCamera.get() : nullptr;
  // Not while a zoom runs or the menu holds the camera.
  if (!rig || !cam || !rig->Enabled) return;
  userPose_ = {rig->node().position(), rig->node().rotation(), cam->localPosition(), cam->localRotation()};
  userEnabled_ = rig->Enabled;
  rig->Enabled = false;
  rig->PointSpeedX = rig->PointSpeedY = 0.0f;
  yaw_ = rig->node().eulerAngles().y;
  settled_ = false;
  sinceGather_ = kGatherEvery;
  On = true;
  showState();
}

void DirectorCamera::handBack() {
  if (!On) return;
  On = false;
  if (CameraController* rig = Rig.get()) {
    rig->node().setPosition(userPose_.rigPosition);
    rig->node().setRotation(userPose_.rigRotation);
    if (Node* cam = rig->MainCamera.get()) {
      cam->setLocalPosition(userPose_.camPosition);
      cam->setLocalRotation(userPose_.camRotation);
    }
    rig->Enabled = userEnabled_;
  }
  showState();
}

void DirectorCamera::showState() {
  for (const Ref<UiImage>& icon : Icons)
    if (UiImage* img = icon.get()) img->color = On ? kLit : kUnlit;
}

void DirectorCamera::update() {
  if (!On) return;
  // The panel with the button has gone (back to the menu): the next framing takes over.
  const bool shown = std::any_of(Icons.begin(), Icons.end(), [](const Ref<UiImage>& i) {
    return i && i->node().activeInHierarchy();
  });
  if (!shown && !Icons.empty()) {
    On = false;
    showState();
    return;
  }
  if (TouchInput* in = world().service<TouchInput>())
    for (const Touch& t : in->touches())
      if (t.phase == TouchPhase::Began && !in->overUi(t.fingerId)) {
        handBack();
        return;
      }
  sinceGather_ += unscaledDt();
  if (sinceGather_ >= kGatherEvery) {
    sinceGather_ = 0.0f;
    gather();
  }
  if (haveTargets_) frameTargets(unscaledDt());
}

void DirectorCamera::gather() {
  glm::vec3 lo(1e9f), hi(-1e9f);
  bool any = false;
  auto add = [&](const glm::vec3& p, float reach) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || p.y < -0.5f) return;  // parked
    lo = glm::min(lo, p - glm::vec3(reach));
    hi = glm::max(hi, p + glm::vec3(reach));
    any = true;
  };
  for (ParticleEmitter* e : world().componentsOf<ParticleEmitter>())
    if (e->node().activeInHierarchy() && e->liveCount() > 0) {
      const glm::vec3 p = e->node().position();
      if (!std::isfinite(p.y) || p.y < -0.5f) continue;  // parked
      // Where its particles may yet spread, and where they have gone: a burst's sparks fly
      // twice as far as its first guess, smoke climbs and drifts.
      add(p, p.y > kAerialHeight ? kAerialReach : kGroundReach);
      glm::vec3 a(1e9f), b(-1e9f);
      if (e->system().growBounds(e->node().worldMatrix(), a, b)) {
        add(a, kGroundReach);
        add(b, kGroundReach);
      }
    }
  // The items in play: whatever a tap on the 3-D view can light or remove.
  for (Component* c : world().componentsOf<Component>())
    if (dynamic_cast<PointerClickHandler*>(c) && c->node().activeInHierarchy())
      add(c->node().position(), kGroundReach);
  haveTargets_ = any;
  if (any) {
    lo_ = lo;
    hi_ = hi;
  }
}

void DirectorCamera::frameTargets(float dt) {
  CameraController* rig = Rig.get();
  Node* camNode = rig ? rig->MainCamera.get() : nullptr;
  Camera* cam = rig ? rig->Cam.get() : nullptr;
  if (!camNode || !cam) return;
  const glm::vec3 centre = (lo_ + hi_) * 0.5f;
  const float radius = std::max(1.0f, glm::length(hi_ - lo_) * 0.5f);
  const float halfV = glm::radians(cam->fieldOfView) * 0.5f;
  const float halfH = std::atan(std::tan(halfV) * cam->aspect());
  const float lens = std::sin(std::min(halfV, halfH));
  if (!settled_) {
    centre_ = centre;
    distance_ = radius / lens;
    settled_ = true;
  } else if (dt > 0.0f) {
    centre_ += (centre - centre_) * (1.0f - std::exp(-dt / kFollow));
    // The box holds where the particles are, not a guess: the whole sphere round it stays in
    // view, seen from where the view is now, so a burst far from it is held while the view is
    // still on its way there. New bursts must come into view at once; the view narrows slowly.
    const float distance = (radius + glm::distance(centre, centre_)) / lens;
    const float tau = distance > distance_ ? kWiden : kNarrow;
    distance_ += (distance - distance_) * (1.0f - std::exp(-dt / tau));
  }
  // Looking down on effects at the ground, slightly up at effects in the sky.
  const float lift = std::clamp((centre_.y - 2.0f) / 6.0f, 0.0f, 1.0f);
  const float pitch = 25.0f + (-5.0f - 25.0f) * lift;
  rig->node().setPosition(centre_);
  rig->node().setRotation(eulerToQuat({pitch, yaw_, 0.0f}));
  camNode->setLocalPosition({0.0f, 0.0f, -distance_});
  camNode->setLocalRotation(glm::quat(1, 0, 0, 0));
}

}  // namespace fw
