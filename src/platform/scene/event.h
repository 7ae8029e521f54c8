#pragma once
// Editor-wired events: a list of (node, component type, method, optional argument) set in
// scene data. The node reference is remapped when its template is cloned, so an event of a
// cloned fuse calls the clone's own item. Raising calls the methods in list order.
#include <string>
#include <vector>

#include "platform/scene/arg.h"
#include "platform/scene/node.h"

namespace fw {

struct EventCall {
  Ref<Node> target;
  std::string component;
  std::string method;
  Arg arg;
};

class Event {
 public:
  std::vector<EventCall> calls;

  void add(Node& target, std::string component, std::string method, Arg arg = {}) {
    calls.push_back({&target, std::move(component), std::move(method), std::move(arg)});
  }
  // `name` and `owner` identify the event in the trace.
  void raise(std::string_view name, const Component& owner) const;
};

template <>
struct FieldTraits<Event> {
  static void read(Event& v, const nlohmann::json& j, RefResolver& r);
  static nlohmann::json write(const Event& v);
  static void remap(Event& v, const CloneMap& m) {
    for (EventCall& c : v.calls) FieldTraits<Ref<Node>>::remap(c.target, m);
  }
};

}  // namespace fw
