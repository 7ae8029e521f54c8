#pragma once
#include "platform/scene/component.h"

namespace fw {

// Keeps a point light on only while a particle emitter is emitting: the glow of a flame that
// is not yet lit, or has gone out, should not light the ground. The emitter is the one on this
// node or, failing that, on its parent (a fire's light is a child of the fire).
class EmitterLight : public Component {
  FW_COMPONENT(EmitterLight)
 public:
  void update() override;
};

}  // namespace fw
