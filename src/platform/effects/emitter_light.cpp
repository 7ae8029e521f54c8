#include "platform/effects/emitter_light.h"

#include "platform/effects/particle_emitter.h"
#include "platform/graphics/point_light.h"
#include "platform/scene/node.h"

namespace fw {

void EmitterLight::reflect(TypeBuilder<EmitterLight>& t) { t.base<Component>(); }

void EmitterLight::update() {
  PointLight* light = get<PointLight>();
  if (!light) return;
  ParticleEmitter* emitter = get<ParticleEmitter>();
  if (!emitter) emitter = node().getInParent<ParticleEmitter>();
  light->setEnabled(emitter && emitter->system().isEmitting());
}

}  // namespace fw
