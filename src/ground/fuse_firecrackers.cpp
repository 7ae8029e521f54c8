/*
 * Carries a firecracker through its bang and the flash that follows. onCreate places emitters and
 * light in column_ in advance, so Boom only has to start them. Boom also sets LT to LightTime, and
 * update counts LT down to dim the light, doing nothing while LT is not above 0. A derived class
 * can bring its own ignition and call Boom when it ends.
 */
#include "ground/fuse_firecrackers.h"

#include <algorithm>

#include "ground/clip_pick.h"
#include "ground/ground_mark.h"
#include "ground/item_pose.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void FuseFirecrackers::reflect(TypeBuilder<FuseFirecrackers>& t) {
  t.base<Pyrotechnics>();
  t.field("RandomAngles", &FuseFirecrackers::RandomAngles);
  t.field("ExplPart", &FuseFirecrackers::ExplPart);
  t.field("Expl2Part", &FuseFirecrackers::Expl2Part);
  t.field("Expl", &FuseFirecrackers::Expl);
  t.field("Expl2", &FuseFirecrackers::Expl2);
  t.field("ExplPosY", &FuseFirecrackers::ExplPosY);
  t.field("Sled", &FuseFirecrackers::Sled);
  t.field("SledSise", &FuseFirecrackers::SledSise);
  t.field("ExplSounds", &FuseFirecrackers::ExplSounds);
  t.field("Sound", &FuseFirecrackers::Sound);
  t.field("ExplLight", &FuseFirecrackers::ExplLight);
  t.field("EL", &FuseFirecrackers::EL);
  t.field("LightRange", &FuseFirecrackers::LightRange);
  t.field("LightIntensity", &FuseFirecrackers::LightIntensity);
  t.field("LightTime", &FuseFirecrackers::LightTime);
  t.field("LT", &FuseFirecrackers::LT);
  t.method("Boom", &FuseFirecrackers::Boom);
}

void FuseFirecrackers::onCreate() {
  Node& root = node();
  tiltAtRandom(root, random(), RandomAngles, true);
  column_ = columnPoint(root, 0.0f);
  const glm::quat level(1.0f, 0.0f, 0.0f, 0.0f);
  // The explosion effects are placed from the column, not from the body, which Boom lowers.
  const glm::vec3 explAt = column_ + glm::vec3(0.0f, ExplPosY, 0.0f);
  if (ExplPart) Expl = world().instantiate(ExplPart->node(), explAt, level).get<ParticleEmitter>();
  if (Expl2Part) Expl2 = world().instantiate(Expl2Part->node(), explAt, level).get<ParticleEmitter>();
  if (ExplLight) {
    EL = world().instantiate(ExplLight->node(), column_ + glm::vec3(0.0f, 1.0f, 0.0f), level).get<PointLight>();
    EL->range = LightRange;
  }
  // The flash lasts as long as the longest-lived explosion particle; without an emitter LightTime
  // keeps its set value.
  if (Expl) LightTime = Expl->main().startLifetime.max;
}

void FuseFirecrackers::update() {
  if (LT <= 0.0f) return;
  LT -= dt();
  // With LightTime 0.5 and LT 0.2 the light stands at 40 percent. The last step can take LT below
  // 0, and the clamp turns that into darkness instead of a negative intensity.
  if (PointLight* light = EL.get()) light->intensity = LightIntensity * std::clamp(LT / LightTime, 0.0f, 1.0f);
}

void FuseFirecrackers::Boom() {
  CreateSled();
  if (SoundSource* s = Sound.get()) {
    s->minDistance = 20.0f;
    s->maxDistance = 400.0f;
    s->clip = pickClip(ExplSounds, random());
    s->play();
  }
  if (Expl) Expl->play();
  if (PointLight* light = EL.get()) light->intensity = LightIntensity;
  LT = LightTime;
  if (Expl2) Expl2->play();
  node().translateSelf({0.0f, -1.0f, 0.0f});
}

void FuseFirecrackers::CreateSled() {
  if (!Sled) return;
  // column_ has y 0, so the mark lies at 0.001, just above that plane.
  Node& mark = layGroundMark(world(), *Sled, column_ + glm::vec3(0.0f, 0.001f, 0.0f));
  mark.setLocalScale(glm::vec3(SledSise));
}

}  // namespace fw
