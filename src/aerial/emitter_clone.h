#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/effects/particle_emitter.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

// Clones an emitter template at a world pose (under `parent`, or at the top level) and hands
// back the clone's emitter; null when no template is set.
inline ParticleEmitter* cloneEmitterAt(World& world, const ParticleEmitter* tmpl, const glm::vec3& position,
                                       const glm::quat& rotation, Node* parent) {
  if (!tmpl) return nullptr;
  return world.instantiate(tmpl->node(), position, rotation, parent).get<ParticleEmitter>();
}

// Clones an emitter template under `parent`, keeping the template's local pose.
inline ParticleEmitter* cloneEmitterUnder(World& world, const ParticleEmitter* tmpl, Node& parent) {
  if (!tmpl) return nullptr;
  return world.instantiateUnder(tmpl->node(), &parent).get<ParticleEmitter>();
}

inline const glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

}  // namespace fw
