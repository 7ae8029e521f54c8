/*
 * Loads, checks, saves and raises lists of by-name calls wired in scene data. Reading resolves
 * each target node at once but leaves the component and method check until the loader says
 * everything exists. Raising looks the component up again by type name each time, then goes
 * through its by-name call.
 */
#include "platform/scene/event.h"

#include "platform/scene/world.h"

namespace fw {

void Event::raise(std::string_view name, const Component& owner) const {
  World& world = owner.world();
  if (world.tracing()) world.trace("event", {{"name", name}, {"path", owner.node().path()}});
  // A listener may destroy nodes or add listeners; work on the list as it was.
  const std::vector<EventCall> snapshot = calls;
  for (const EventCall& c : snapshot) {
    // An earlier listener may have destroyed this target, so the reference is tested just before
    // use. A missing component or method is passed over without an error.
    Node* n = c.target.get();
    if (!n) continue;
    if (Component* comp = n->getByTypeName(c.component)) comp->call(c.method, c.arg);
  }
}

void FieldTraits<Event>::read(Event& v, const nlohmann::json& j, RefResolver& r) {
  if (!j.is_array()) throw DataError("expected an array of {\"node\", \"component\", \"method\", \"arg\"}");
  v.calls.clear();
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& e = j[i];
    const std::string at = "[" + std::to_string(i) + "]: ";
    if (!e.is_object() || !e.contains("method") || !e["method"].is_string() || !e.contains("component") ||
        !e["component"].is_string())
      throw DataError(at + "expected {\"node\", \"component\", \"method\"}");
    EventCall c;
    // Without a "node" entry the path is ".", the node the resolver starts from.
    Node* n = r.resolveNode(e.contains("node") ? e["node"] : nlohmann::json("."));
    if (!n) throw DataError(at + "reference to no node");
    c.target = n;
    c.component = e["component"].get<std::string>();
    c.method = e["method"].get<std::string>();
    if (e.contains("arg")) {
      // Integers are tested before general numbers, which include them: 3 is stored as an int, 3.0
      // as a float.
      const auto& a = e["arg"];
      if (a.is_boolean())
        c.arg = a.get<bool>();
      else if (a.is_number_integer())
        c.arg = a.get<int>();
      else if (a.is_number())
        c.arg = a.get<float>();
      else if (a.is_string())
        c.arg = a.get<std::string>();
      else
        throw DataError(at + "arg must be a boolean, number or string");
    }
    // The target's components may not have been read yet. The check holds its own copies of the
    // strings, since it can run after this loop's locals are gone.
    r.afterLoad([n, at, component = c.component, method = c.method] {
      Component* target = n->getByTypeName(component);
      if (!target) throw DataError(at + "node '" + n->name() + "' has no " + component + " component");
      if (!target->type().method(method)) throw DataError(at + component + " has no method '" + method + "'");
    });
    v.calls.push_back(std::move(c));
  }
}

// An entry whose target is gone keeps its place, with an empty path.
nlohmann::json FieldTraits<Event>::write(const Event& v) {
  nlohmann::json a = nlohmann::json::array();
  for (const EventCall& c : v.calls)
    a.push_back({{"node", c.target ? c.target->path() : ""}, {"component", c.component}, {"method", c.method}});
  return a;
}

}  // namespace fw
