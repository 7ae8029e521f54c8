/*
 * Takes a rocket from its stand to its burst by running the shared rocket_flight templates on its
 * own fields. The exhaust clone and the random values are prepared in start, Boom sets start_, and
 * update then flies until LifeTime is used up and bursts once, with stop as the latch. Colouring
 * the exhaust, the lean and the delayed crackle are handled here, outside the templates.
 */
#include "aerial/rocket.h"

#include "aerial/random_clip.h"
#include "aerial/rocket_flight.h"

namespace fw {

void rocket::reflect(TypeBuilder<rocket>& t) {
  t.base<Component>();
  t.field("speed", &rocket::speed);
  t.field("max_speed", &rocket::max_speed);
  t.field("forward", &rocket::forward);
  t.field("angle", &rocket::angle);
  t.field("veterMin", &rocket::veterMin);
  t.field("veterMax", &rocket::veterMax);
  t.field("anglex", &rocket::anglex);
  t.field("angley", &rocket::angley);
  t.field("anglez", &rocket::anglez);
  t.field("LifeTimeMin", &rocket::LifeTimeMin);
  t.field("LifeTimeMax", &rocket::LifeTimeMax);
  t.field("LifeTime", &rocket::LifeTime);
  t.field("fire", &rocket::fire);
  t.field("fire2", &rocket::fire2);
  t.field("boom", &rocket::boom);
  t.field("smoke", &rocket::smoke);
  t.field("VzletSound", &rocket::VzletSound);
  t.field("BoomSound", &rocket::BoomSound);
  t.field("TreskSound", &rocket::TreskSound);
  t.field("TreskWait", &rocket::TreskWait);
  t.field("pos", &rocket::pos);
  t.field("FIRE_COLOR", &rocket::FIRE_COLOR);
  t.field("LifeColor", &rocket::LifeColor);
  t.field("LIFE_COLOR", &rocket::LIFE_COLOR);
  t.field("Sound", &rocket::Sound);
  t.field("start", &rocket::start_);
  t.field("stop", &rocket::stop);
  t.method("Boom", &rocket::Boom);
}

void rocket::start() {
  rocket_flight::makeExhaust(*this);
  // makeExhaust has to come first because it fills fire2. Without a clone there is nothing to
  // colour, and the rocket still flies.
  if (ParticleEmitter* exhaust = fire2.get()) {
    if (LifeColor) {
      exhaust->colorOverLifetime().enabled = true;
      exhaust->colorOverLifetime().color = LIFE_COLOR;
    } else {
      exhaust->main().startColor = MinMaxGradient::overTime(FIRE_COLOR);
    }
  }
  // A small random lean and a random turn about its own axis.
  anglex = random().range(-4.0f, 4.0f);
  angley = random().range(-30.0f, 30.0f);
  anglez = random().range(-4.0f, 4.0f);
  // The lean must be applied before drawFlight, which overwrites anglex and anglez with the wind
  // drift rates that fly uses.
  node().rotateSelf({anglex, angley, anglez});
  rocket_flight::drawFlight(*this);
}

void rocket::Boom() {
  rocket_flight::launch(*this);
}

void rocket::update() {
  if (!start_) return;
  if (LifeTime > 0.0f) {
    // The step that takes LifeTime to zero or below still moves the rocket; the burst follows on
    // the next update.
    rocket_flight::fly(*this);
  } else if (!stop) {
    rocket_flight::burst(*this);
    if (SoundSource* s = Sound.get()) {
      s->stop();
      s->playOneShot(randomClip(random(), BoomSound));
    }
    if (!TreskSound.empty()) startSequence("Tresk", Tresk());
    stop = true;
  }
}

Sequence rocket::Tresk() {
  co_await seconds(TreskWait);
  if (SoundSource* s = Sound.get()) s->playOneShot(randomClip(random(), TreskSound));
}

}  // namespace fw
