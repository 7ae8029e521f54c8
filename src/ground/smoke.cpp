/*
 * Plays a smoke effect and its sound for a limited time. onCreate finds the sound source on the
 * second child, tilts the item and draws the lifetime. Boom starts sound and particles and sets
 * `boom`; from then on update counts the lifetime down and ends both.
 */
#include "ground/smoke.h"

#include "ground/item_pose.h"
#include "platform/core/random.h"
#include "platform/scene/node.h"

namespace fw {

void SMOKE::reflect(TypeBuilder<SMOKE>& t) {
  t.base<Component>();
  t.field("anglex", &SMOKE::anglex);
  t.field("angley", &SMOKE::angley);
  t.field("anglez", &SMOKE::anglez);
  t.field("boom", &SMOKE::boom);
  t.field("stop", &SMOKE::stop);
  t.field("LifeTimeMin", &SMOKE::LifeTimeMin);
  t.field("LifeTimeMax", &SMOKE::LifeTimeMax);
  t.field("LifeTime", &SMOKE::LifeTime);
  t.field("part", &SMOKE::part);
  t.field("sound", &SMOKE::sound);
  t.field("volume", &SMOKE::volume);
  t.field("Sound", &SMOKE::Sound);
  t.method("Boom", &SMOKE::Boom);
}

void SMOKE::onCreate() {
  Node& root = node();
  if (Node* second = root.child(1)) Sound = second->get<SoundSource>();
  const glm::vec3 tilt = tiltAtRandom(root, random(), {3.0f, 30.0f, 3.0f}, true);
  anglex = tilt.x;
  angley = tilt.y;
  anglez = tilt.z;
  // Drawn here but not spent until Boom, so waiting unlit does not shorten the smoke.
  LifeTime = random().range(LifeTimeMin, LifeTimeMax);
}

void SMOKE::Boom() {
  if (SoundSource* s = Sound.get()) {
    s->maxDistance = 61.0f;
    s->volume = volume;
    s->clip = sound;
    s->play();
  }
  if (part) part->play();
  boom = true;
}

void SMOKE::update() {
  if (!boom) return;
  if (LifeTime > 0.0f) LifeTime -= dt();
  // `stop` lets the ending run once. A lifetime of 0 ends the effect in the first update after
  // Boom.
  if (LifeTime <= 0.0f && !stop) {
    if (Sound) Sound->stop();
    if (part) part->stop();
    stop = true;
  }
}

}  // namespace fw
