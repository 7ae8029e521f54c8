/*
 * Forwards a component's requests to the world that its node belongs to: clock, random numbers,
 * scheduler and by-name calls. The path runs through the node pointer, which is null until the
 * component is added to a node, so none of this works from a constructor.
 */
#include "platform/scene/component.h"

#include "platform/core/log.h"

#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

World& Component::world() const { return node_->world(); }
float Component::dt() const { return world().clock().dt(); }
double Component::time() const { return world().clock().time(); }
float Component::unscaledDt() const { return world().clock().unscaledDt(); }
Random& Component::random() const { return world().random(); }

void Component::invoke(std::string_view method, double delay) {
  // A misspelt name would otherwise wait out its delay and then quietly do nothing.
  if (!type().method(method)) {
    logError(type().name + ": invoke(\"" + std::string(method) + "\"): " + type().name + " has no method '" +
             std::string(method) + "'");
    return;
  }
  // The name is copied because the caller's view may be gone when the delay ends.
  world().scheduler().invoke(*this, std::string(method), delay);
}

void Component::startSequence(std::string_view name, Sequence sequence) {
  world().scheduler().start(*this, std::string(name), std::move(sequence));
}

bool Component::call(std::string_view method, const Arg& arg) {
  const MethodFn* fn = type().method(method);
  if (!fn) return false;
  // Marks this component as the one running until the method returns, so clones made meanwhile can
  // find their owner.
  World::Acting acting(world(), *this);
  (*fn)(*this, arg);
  return true;
}

}  // namespace fw
