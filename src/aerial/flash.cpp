/*
 * Prepares everything in start, so that Boom only has to set it off: the item is tilted at random
 * and its burst is cloned in place, waiting. Boom plays the sound and the burst, lays the ground
 * mark and sets the flag that lets update run. From then on update advances the clock in wait and
 * derives the light and the size of the mark from it, until the effect time is over.
 */
#include "aerial/flash.h"

#include <algorithm>

#include "aerial/emitter_clone.h"
#include "aerial/random_clip.h"
#include "platform/core/euler.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

namespace {
constexpr float kEffectTime = 1.5f;   // seconds after Boom during which light and mark change
constexpr float kHoldUntil = 1.075f;  // the light climbs and holds until then, then falls
// At this rate the light needs 2.5 / 10 = 0.25 seconds to reach its peak from zero. Falling from
// 1.075 it is dark again at about 1.325, before the effect time ends and update stops touching it.
constexpr float kLightRate = 10.0f;   // intensity per second
constexpr float kLightPeak = 2.5f;
}  // namespace

void Flash::reflect(TypeBuilder<Flash>& t) {
  t.base<Component>();
  t.field("boom_part", &Flash::boom_part);
  t.field("boomInst", &Flash::boomInst);
  t.field("_boom_sled", &Flash::_boom_sled);
  t.field("_boomSledSise", &Flash::_boomSledSise);
  t.field("parthight", &Flash::parthight);
  t.field("anglex", &Flash::anglex);
  t.field("angley", &Flash::angley);
  t.field("anglez", &Flash::anglez);
  t.field("wait", &Flash::wait);
  t.field("sledSize", &Flash::sledSize);
  t.field("boom", &Flash::boom);
  t.field("boomsld", &Flash::boomsld);
  t.field("Expl", &Flash::Expl);
  t.field("Audio", &Flash::Audio);
  t.field("Svet", &Flash::Svet);
  t.method("Boom", &Flash::Boom);
}

void Flash::start() {
  Node& self = node();
  if (Node* fuse = self.find("Fitil")) Audio = fuse->get<SoundSource>();
  if (Node* light = self.find("Svet")) Svet = light->get<PointLight>();
  anglex = random().range(-3.0f, 3.0f);
  angley = random().range(-30.0f, 30.0f);
  anglez = random().range(-3.0f, 3.0f);
  self.rotateSelf({anglex, angley, anglez});
  // Done after the parent's turn, which would otherwise carry this child along and leave it
  // tilted.
  if (Node* upright = self.child(0)) upright->setEulerAngles({0.0f, 0.0f, 0.0f});
  // Over the spot the item stands on: the catalog's origin, or its cell in show mode.
  const glm::vec3 at = self.position();
  // Cloned at the top level and not under the item, so the burst stays at its height when Boom
  // sinks the item.
  boomInst = cloneEmitterAt(world(), boom_part.get(), {at.x, parthight, at.z}, kNoRotation, nullptr);
}

void Flash::Boom() {
  if (SoundSource* s = Audio.get()) {
    s->minDistance = 20.0f;
    s->maxDistance = 400.0f;
    s->playOneShot(randomClip(random(), Expl));
  }
  if (ParticleEmitter* b = boomInst.get()) b->play();
  const int r = random().range(0, 360);
  angley = float(r);
  const glm::vec3 at = node().position();
  // The quarter turn about x lays the mark flat, slightly above height zero, and r gives it a
  // random heading from 0 to 359 degrees.
  if (Node* mark = _boom_sled.get())
    boomsld = &world().instantiate(*mark, {at.x, 0.001f, at.z}, eulerToQuat({90.0f, 0.0f, float(r)}));
  node().translateSelf({0.0f, -1.0f, 0.0f});  // the item sinks into the ground
  boom = true;
}

void Flash::update() {
  if (!boom || wait >= kEffectTime) return;
  const float frame = dt();
  wait += frame;
  if (PointLight* light = Svet.get()) {
    if (wait < kHoldUntil) {
      if (light->intensity < kLightPeak) light->intensity += kLightRate * frame;
    } else {
      light->intensity = std::max(0.0f, light->intensity - kLightRate * frame);
    }
  }
  // The mark grows by one unit per second from 0.1, so a target of 1.0 takes 0.9 seconds. Growth
  // also ends with the effect time, which limits the size to about 1.6.
  if (sledSize < _boomSledSise) {
    sledSize += frame;
    if (Node* mark = boomsld.get()) mark->setLocalScale({sledSize, sledSize, 1.0f});
  }
}

}  // namespace fw
