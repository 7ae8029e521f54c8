/*
 * Watches the item on its own node and, once that is active, lights the fuses a single time. After
 * that it flickers the light for the seconds left in wait and then fades it out. Play separates
 * the two stages.
 */
#include "aerial/rk7.h"

#include <algorithm>

#include "ignition/fitil.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "shell/pyrotechnics.h"

namespace fw {

namespace {
constexpr float kFlickerRate = 6.0f;  // intensity per second
constexpr float kFadeRate = 18.0f;
}  // namespace

void RK7::reflect(TypeBuilder<RK7>& t) {
  t.base<Component>();
  t.field("Fitils", &RK7::Fitils);
  t.field("Play", &RK7::Play);
  t.field("faza", &RK7::faza);
  t.field("wait", &RK7::wait);
  t.field("range", &RK7::range);
  t.field("Svet", &RK7::Svet);
}

void RK7::start() {
  const float x = random().range(-3.0f, 3.0f);
  // A whole-degree turn from -45 down to -59.
  const float y = float(-45 - random().range(0, 15));
  const float z = random().range(-3.0f, 3.0f);
  node().rotateSelf({x, y, z});
  Svet = get<PointLight>();
}

void RK7::update() {
  if (!Play) {
    if (Pyrotechnics* item = get<Pyrotechnics>(); item && item->activ) {
      // Takes at most kFuses entries and copes with a shorter list; empty references are skipped.
      const size_t n = std::min<size_t>(kFuses, Fitils.size());
      for (size_t i = 0; i < n; ++i)
        if (fitil* f = Fitils[i].get()) f->Play = true;
      Play = true;
    }
    return;
  }
  PointLight* light = Svet.get();
  if (wait > 0.0f) {
    wait -= dt();
    if (light) flicker(*light, dt());
  } else if (light && light->intensity > 0.0f) {
    // From an intensity of 1.8 this takes 0.1 seconds.
    light->intensity = std::max(0.0f, light->intensity - kFadeRate * dt());
  }
}

void RK7::flicker(PointLight& light, float dt) {
  // Each turn of the flicker picks the next threshold and leaves the intensity for that frame.
  if (faza) {
    // Rising ends at a threshold between 1.6 and 1.8, falling at one between 1.2 and 1.4, so the
    // light swings between two bands with slightly uneven peaks. At 6 per second, a climb from 1.3
    // to 1.7 takes about 0.07 seconds.
    if (light.intensity < range) {
      light.intensity += kFlickerRate * dt;
    } else {
      range = random().range(1.2f, 1.4f);
      faza = false;
    }
  } else {
    if (light.intensity > range) {
      light.intensity = std::max(0.0f, light.intensity - kFlickerRate * dt);
    } else {
      range = random().range(1.6f, 1.8f);
      faza = true;
    }
  }
}

}  // namespace fw
