#include "app/demo_director.h"

#include <cmath>

#include "platform/graphics/camera.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/sound/audio_service.h"

namespace fw {

void DemoDirector::reflect(TypeBuilder<DemoDirector>& t) {
  t.base<Component>();
  t.field("Bursts", &DemoDirector::Bursts);
  t.field("Reports", &DemoDirector::Reports);
  t.field("Launch", &DemoDirector::Launch);
  t.field("Flash", &DemoDirector::Flash);
  t.field("FlashSound", &DemoDirector::FlashSound);
  t.field("MinInterval", &DemoDirector::MinInterval);
  t.field("MaxInterval", &DemoDirector::MaxInterval);
  t.field("FlashInterval", &DemoDirector::FlashInterval);
  t.field("Area", &DemoDirector::Area);
  t.field("Centre", &DemoDirector::Centre);
}

void DemoDirector::start() {
  // The show's sky is framed for a 9:16 screen; a narrower one keeps that width and sees more
  // sky and field instead, so bursts at the sides of the area are not cut.
  constexpr float kNarrowest = 9.0f / 16.0f;
  if (Camera* cam = activeCamera(world()); cam && cam->aspect() > 0.0f && cam->aspect() < kNarrowest) {
    const float halfWidth = std::tan(glm::radians(cam->fieldOfView) * 0.5f) * kNarrowest;
    cam->fieldOfView = glm::degrees(2.0f * std::atan(halfWidth / cam->aspect()));
  }
  nextBurst_ = 0.3f;
  nextFlash_ = FlashInterval * 0.5f;
}

void DemoDirector::update() {
  nextBurst_ -= dt();
  if (nextBurst_ <= 0.0f && !Bursts.empty()) {
    burst();
    nextBurst_ = random().range(MinInterval, MaxInterval);
  }
  nextFlash_ -= dt();
  if (nextFlash_ <= 0.0f && Flash) {
    flash();
    nextFlash_ = FlashInterval;
  }
  for (auto it = flashes_.begin(); it != flashes_.end();) {
    PointLight* l = it->light.get();
    it->age += dt();
    if (!l || it->age > 0.8f) {
      if (l) world().destroy(l->node());
      it = flashes_.erase(it);
      continue;
    }
    // A quick flare and a soft fade.
    l->intensity = it->peak * std::exp(-it->age * 6.0f);
    ++it;
  }
}

void DemoDirector::burst() {
  Node* tmpl = Bursts[size_t(random().range(0, int(Bursts.size())))].get();
  if (!tmpl) return;
  const glm::vec3 at = Centre + glm::vec3(random().range(-Area.x, Area.x), random().range(-Area.y, Area.y),
                                          random().range(-Area.z, Area.z));
  Node& b = world().instantiate(*tmpl, at, glm::quat(1, 0, 0, 0));
  b.setTag("Exp");
  if (!Reports.empty()) report(at, Reports[size_t(random().range(0, int(Reports.size())))]);
}

void DemoDirector::report(glm::vec3 at, const SoundClipPtr& clip) {
  Node& n = world().createNode("Report");
  n.setPosition(at);
  SoundSource& s = n.add<SoundSource>();
  s.spatialBlend = 1.0f;
  // Shells burst some 60 to 90 units away: heard at full strength, as a big report is.
  s.minDistance = 90.0f;
  s.maxDistance = 600.0f;
  s.playOneShot(clip, random().range(0.7f, 1.0f));
  // The report is heard only once it has come this far: the node outlives the clip by that long.
  glm::vec3 ear(0.0f);
  if (const Camera* cam = activeCamera(world())) ear = cam->node().position();
  const double travel = glm::distance(ear, at) / AudioService::kSpeedOfSound;
  world().destroyAfter(n, (clip ? clip->duration() : 0.5) + travel + 0.5);
}

void DemoDirector::flash() {
  Node* tmpl = Flash.get();
  if (!tmpl) return;
  const glm::vec3 at(random().range(-6.0f, 6.0f), 0.3f, random().range(4.0f, 10.0f));
  Node& n = world().instantiate(*tmpl, at, glm::quat(1, 0, 0, 0));
  if (PointLight* l = n.getInChildren<PointLight>()) flashes_.push_back({l, 0.0f, l->intensity});
  if (FlashSound) {
    SoundSource& s = n.add<SoundSource>();
    s.minDistance = 10.0f;
    s.playOneShot(FlashSound);
  }
}

}  // namespace fw
