/*
 * Builds its flames in start, then waits for Vzlet, which lights them and sets the flying flag.
 * While that flag is set, update adds up the flight time, moves and turns the node, and calls
 * burst once VzletTime is reached. The flames are children of the node or of its smoke emitter,
 * and the lift flames are remembered in liftFlames_ so that Vzlet and burst can reach them.
 */
#include "aerial/nlo.h"

#include <algorithm>

#include "aerial/emitter_clone.h"
#include "aerial/random_clip.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void NLO::reflect(TypeBuilder<NLO>& t) {
  t.base<Component>();
  t.field("Fitils", &NLO::Fitils);
  t.field("Fire", &NLO::Fire);
  t.field("Fires", &NLO::Fires);
  t.field("FitilLenght", &NLO::FitilLenght);
  t.field("Smoke", &NLO::Smoke);
  t.field("VzletFire", &NLO::VzletFire);
  t.field("VzletTime", &NLO::VzletTime);
  t.field("VzletSpeed", &NLO::VzletSpeed);
  t.field("SpinSpeed", &NLO::SpinSpeed);
  t.field("Boom", &NLO::Boom);
  t.field("BoomSound", &NLO::BoomSound);
  t.field("Sound", &NLO::Sound);
  t.method("Vzlet", &NLO::Vzlet);
}

void NLO::start() {
  node().rotateSelf({0.0f, float(random().range(-30, 30)), 0.0f});
  shareFuseMaterial();
  for (int i = 0; i < kFuses; ++i) {
    // Eight steps of 45 degrees, from 0 to 315, close the circle.
    const float a = 45.0f * float(i);
    if (ParticleEmitter* flame = cloneEmitterUnder(world(), Fire.get(), node())) {
      flame->node().setLocalPosition({0.0f, 0.25f, 0.0f});
      flame->node().setLocalEulerAngles({1.0f, a, 0.0f});
      // Scene data can replace the Fires list with a shorter one; a flame beyond its end is still
      // created but not stored.
      if (size_t(i) < Fires.size()) Fires[size_t(i)] = flame;
    }
    if (ParticleEmitter* smoke = Smoke.get())
      if (ParticleEmitter* lift = cloneEmitterUnder(world(), VzletFire.get(), smoke->node())) {
        Node& n = lift->node();
        n.setLocalPosition({-1.675f, -0.25f, 0.25f});
        n.setLocalEulerAngles({30.0f, 0.0f, 0.0f});
        // Each flame is first given the same local place and tilt, then swung around the vertical
        // line through the smoke emitter. Flame 2, for example, ends up a quarter turn from flame
        // 0.
        n.rotateAround(smoke->node().position(), {0.0f, 1.0f, 0.0f}, a);
        liftFlames_.push_back(lift);
      }
  }
}

void NLO::Vzlet() {
  // Ignores a call during the flight, and does not lift off at all without a positive flight time.
  if (flying_ || VzletTime <= 0.0f) return;
  for (const auto& f : Fires)
    if (ParticleEmitter* e = f.get()) e->play();
  for (const auto& f : liftFlames_)
    if (ParticleEmitter* e = f.get()) e->play();
  flying_ = true;
}

void NLO::update() {
  if (!flying_) return;
  const float step = dt();
  flown_ += step;
  // Thrust grows evenly to 1 over 0.6 seconds, so speed and spin are at half strength after 0.3.
  // The ramp costs 0.3 seconds' worth of climb: a speed of 10 over 2 seconds gives about 17 units.
  const float thrust = std::min(1.0f, flown_ / kThrustRise);
  Node& self = node();
  self.setPosition(self.position() + glm::vec3(0.0f, VzletSpeed * thrust * step, 0.0f));
  self.rotateSelf({0.0f, SpinSpeed * thrust * step, 0.0f});
  if (flown_ >= VzletTime) burst();
}

void NLO::burst() {
  flying_ = false;
  for (const auto& f : Fires)
    if (ParticleEmitter* e = f.get()) e->stop();
  for (const auto& f : liftFlames_)
    if (ParticleEmitter* e = f.get()) e->stop();
  if (ParticleEmitter* e = Smoke.get()) e->stop();
  // Read before the node is parked below; the burst is cloned at the top level, so it stays up
  // here.
  const glm::vec3 at = node().position();
  if (ParticleEmitter* b = cloneEmitterAt(world(), Boom.get(), at, kNoRotation, nullptr)) b->play();
  if (SoundSource* s = Sound.get()) s->playOneShot(randomClip(random(), BoomSound));
  node().setPosition({0.0f, -5.0f, 0.0f});
}

void NLO::shareFuseMaterial() {
  MeshRenderer* first = !Fitils.empty() && Fitils[0] ? Fitils[0]->get<MeshRenderer>() : nullptr;
  if (!first) return;
  Mat = &first->material();
  // A quarter repeat per unit of length: a FitilLenght of 4 gives one repeat, 8 gives two.
  Mat->tiling = {1.0f, FitilLenght * 0.25f};
  const MaterialPtr shared = first->materials[0];
  for (size_t i = 1; i < Fitils.size() && i < size_t(kFuses); ++i)
    if (MeshRenderer* r = Fitils[i] ? Fitils[i]->get<MeshRenderer>() : nullptr) {
      // A renderer without materials needs a slot added, since index 0 does not exist yet.
      if (r->materials.empty())
        r->materials.push_back(shared);
      else
        r->materials[0] = shared;
    }
}

}  // namespace fw
