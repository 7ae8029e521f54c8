#pragma once
// The parts of a rocket's life that `rocket` and `RoсketL` share, written once for both: the
// exhaust clone, the wind drift, the lift-off, the powered flight step and the burst clones.
#include "aerial/emitter_clone.h"
#include "aerial/ping_pong.h"
#include "aerial/random_clip.h"
#include "platform/core/euler.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/sound/sound_source.h"

namespace fw::rocket_flight {

// The exhaust clone under the rocket at its local position `pos`.
template <class R>
void makeExhaust(R& r) {
  r.fire2 = cloneEmitterUnder(r.world(), r.fire.get(), r.node());
  if (r.fire2) r.fire2->node().setLocalPosition(r.pos);
}

// Wind drift rates, flight time and the sound source of the rocket's first child.
template <class R>
void drawFlight(R& r) {
  r.anglex = r.random().range(r.veterMin, r.veterMax);
  r.anglez = r.random().range(r.veterMin, r.veterMax);
  r.LifeTime = r.random().range(r.LifeTimeMin, r.LifeTimeMax);
  if (Node* first = r.node().child(0)) r.Sound = first->get<SoundSource>();
}

// Lift-off: the exhaust and a lift-off sound on the rocket's own source.
template <class R>
void launch(R& r) {
  if (ParticleEmitter* exhaust = r.fire2.get()) exhaust->play();
  if (SoundSource* s = r.Sound.get()) {
    s->clip = randomClip(r.random(), r.VzletSound);
    s->spatialBlend = 0.5f;
    s->minDistance = 10.0f;
    s->maxDistance = 350.0f;
    s->play();
  }
  r.start_ = true;
}

// One frame of powered flight: accelerate up to the top speed, climb along the own up axis,
// and turn by the shared wobble (a ±45 degrees per second triangle wave) plus the drift.
template <class R>
void fly(R& r) {
  const float dt = r.dt();
  r.LifeTime -= dt;
  if (r.speed < r.max_speed) r.speed += r.forward * dt;
  r.angle = 300.0f * (0.15f - pingPong(r.time(), 0.3f));
  r.node().translateSelf({0.0f, r.speed * dt, 0.0f});
  r.node().rotateSelf({(r.angle + r.anglex) * dt, 0.0f, (r.angle + r.anglez) * dt});
}

// The burst: the effect turned so its forward axis follows the flight, a smoke puff, the
// exhaust stopped, and the rocket parked below the ground.
template <class R>
void burst(R& r) {
  Node& self = r.node();
  const glm::vec3 at = self.position();
  const glm::vec3 e = self.eulerAngles();
  if (ParticleEmitter* b = cloneEmitterAt(r.world(), r.boom.get(), at, eulerToQuat({e.x - 90.0f, e.y, e.z}), nullptr))
    b->play();
  if (ParticleEmitter* s = cloneEmitterAt(r.world(), r.smoke.get(), at, kNoRotation, nullptr)) s->play();
  if (ParticleEmitter* exhaust = r.fire2.get()) exhaust->stop();
  self.setPosition({0.0f, -2.0f, 0.0f});
}

}  // namespace fw::rocket_flight
