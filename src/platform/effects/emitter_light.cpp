#include "platform/effects/emitter_light.h"

#include <algorithm>

#include "platform/effects/particle_emitter.h"
#include "platform/graphics/point_light.h"
#include "platform/scene/node.h"

namespace fw {

void EmitterLight::reflect(TypeBuilder<EmitterLight>& t) {
  t.base<Component>();
  t.field("followParticles", &EmitterLight::followParticles);
}

void EmitterLight::update() {
  PointLight* light = get<PointLight>();
  if (!light) return;
  ParticleEmitter* emitter = get<ParticleEmitter>();
  if (!emitter) emitter = node().getInParent<ParticleEmitter>();
  if (!followParticles) {
    light->setEnabled(emitter && emitter->system().isEmitting());
    return;
  }
  if (peakIntensity_ < 0.0f) peakIntensity_ = light->intensity;
  const int alive = emitter ? emitter->system().liveCount() : 0;
  peakCount_ = std::max(peakCount_, alive);
  light->setEnabled(alive > 0);
  if (alive == 0) return;
  light->intensity = peakIntensity_ * float(alive) / float(peakCount_);
  // The middle of the start colours, at full strength: the hue the burst throws around.
  // (Read through a const system: the mutable config() would make it rebuild its tables.)
  const ParticleSystem& system = emitter->system();
  const auto& start = system.config().main.startColor;
  const glm::vec3 hue = glm::vec3(start.colorMin + start.colorMax) * 0.5f;
  const float brightest = std::max({hue.r, hue.g, hue.b});
  if (brightest > 0.0f) light->color = hue / brightest;
}

}  // namespace fw
