/*
 * Drives a point light from the state of the particle emitter on the same node. Each frame moves
 * the intensity towards the target held in `range`, which is a brightness here and not the light's
 * reach; `faza` tells whether the light is climbing or falling. ChangeValue only stores a size and
 * sets a flag, and update then widens the light over the following frames.
 */
#include "ground/light_korsar.h"

#include <algorithm>

#include "platform/core/random.h"
#include "platform/effects/particle_emitter.h"
#include "platform/scene/node.h"

namespace fw {

void LightKorsar::reflect(TypeBuilder<LightKorsar>& t) {
  t.base<Component>();
  t.field("Light", &LightKorsar::Light);
  t.field("range", &LightKorsar::range);
  t.field("faza", &LightKorsar::faza);
  t.field("rangeMax", &LightKorsar::rangeMax);
  t.field("ChangeRange", &LightKorsar::ChangeRange);
  t.field("IntMin", &LightKorsar::IntMin);
  t.field("IntMin2", &LightKorsar::IntMin2);
  t.field("IntMax", &LightKorsar::IntMax);
  t.field("IntMax2", &LightKorsar::IntMax2);
  t.method("ChangeValue", &LightKorsar::ChangeValue);
}

void LightKorsar::onCreate() { range = random().range(IntMax, IntMax2); }

void LightKorsar::update() {
  PointLight* light = Light.get();
  if (!light) return;
  const ParticleEmitter* emitter = get<ParticleEmitter>();
  float& intensity = light->intensity;
  if (emitter && emitter->isPlaying()) {
    if (faza) {
      // The step is not clamped, so the intensity can pass its target by part of a step: at dt
      // 0.02 a step is 0.12, so 1.95 against a target of 2 becomes 2.07, and the next frame turns.
      if (intensity < range) {
        intensity += 6.0f * dt();
      } else {
        range = random().range(IntMin, IntMin2);
        faza = false;
      }
    } else if (intensity > range) {
      intensity -= 6.0f * dt();
    } else {
      range = random().range(IntMax, IntMax2);
      faza = true;
    }
  }
  // A light never goes below dark: the fade stops at 0.
  if ((!emitter || emitter->isStopped()) && intensity > 0.0f) intensity = std::max(0.0f, intensity - 18.0f * dt());
  // Runs whether or not the emitter plays. It only grows: a rangeMax at or below the current size
  // just clears the flag.
  if (ChangeRange) {
    if (light->range < rangeMax)
      light->range += 15.0f * dt();
    else
      ChangeRange = false;
  }
}

void LightKorsar::ChangeValue(float newRange) {
  rangeMax = newRange;
  ChangeRange = true;
}

}  // namespace fw
