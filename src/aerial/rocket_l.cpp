/*
 * Runs the shared rocket_flight steps for a rocket without a launch lean or a delayed second
 * sound. The flow is start for the exhaust and the random draws, Boom to set start_, then update,
 * which flies while LifeTime is positive and bursts once after that. Since the burst and its
 * report happen in the same update, no sequence is needed.
 */
#include "aerial/rocket_l.h"

#include "aerial/random_clip.h"
#include "aerial/rocket_flight.h"

namespace fw {

void RoсketL::reflect(TypeBuilder<RoсketL>& t) {
  t.base<Component>();
  t.field("speed", &RoсketL::speed);
  t.field("max_speed", &RoсketL::max_speed);
  t.field("forward", &RoсketL::forward);
  t.field("angle", &RoсketL::angle);
  t.field("veterMin", &RoсketL::veterMin);
  t.field("veterMax", &RoсketL::veterMax);
  t.field("anglex", &RoсketL::anglex);
  t.field("anglez", &RoсketL::anglez);
  t.field("LifeTimeMin", &RoсketL::LifeTimeMin);
  t.field("LifeTimeMax", &RoсketL::LifeTimeMax);
  t.field("LifeTime", &RoсketL::LifeTime);
  t.field("fire", &RoсketL::fire);
  t.field("fire2", &RoсketL::fire2);
  t.field("boom", &RoсketL::boom);
  t.field("smoke", &RoсketL::smoke);
  t.field("VzletSound", &RoсketL::VzletSound);
  t.field("BoomSound", &RoсketL::BoomSound);
  t.field("TreskSound", &RoсketL::TreskSound);
  t.field("pos", &RoсketL::pos);
  t.field("FIRE_COLOR", &RoсketL::FIRE_COLOR);
  t.field("Sound", &RoсketL::Sound);
  // The reflected name is "start", but the member has an underscore because start is already the
  // name of the method.
  t.field("start", &RoсketL::start_);
  t.field("stop", &RoсketL::stop);
  t.method("Boom", &RoсketL::Boom);
}

void RoсketL::start() {
  rocket_flight::makeExhaust(*this);
  if (ParticleEmitter* exhaust = fire2.get()) exhaust->main().startColor = MinMaxGradient::overTime(FIRE_COLOR);
  rocket_flight::drawFlight(*this);
}

void RoсketL::Boom() {
  rocket_flight::launch(*this);
}

void RoсketL::update() {
  if (!start_) return;
  if (LifeTime > 0.0f) {
    rocket_flight::fly(*this);
  } else if (!stop) {
    rocket_flight::burst(*this);
    if (SoundSource* s = Sound.get()) {
      s->clip = randomClip(random(), TreskSound.empty() ? BoomSound : TreskSound);
      s->play();
    }
    // start_ stays true after the burst, so this latch is what keeps later updates from bursting
    // again.
    stop = true;
  }
}

}  // namespace fw
