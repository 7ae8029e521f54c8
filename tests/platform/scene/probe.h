/*
 * Probe turns engine callbacks into text: its lifecycle hooks and Ping append lines built from its
 * label, some with the clock's frame number, to one shared journal that tests compare with what
 * they expect. Add and Raise act on count and onPing instead. The journal outlives any world, so a
 * test must clear it before relying on its contents.
 */
#pragma once
// Small components that record what the engine does to them.
#include <string>
#include <vector>

#include "platform/scene/event.h"
#include "platform/scene/world.h"

namespace fw::test {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public Component {
  FW_COMPONENT(Probe)
 public:
  std::string label = "probe";
  int count = 0;
  Ref<Node> target;
  Ref<Probe> peer;
  Event onPing;

  void onCreate() override { journal().push_back(label + ".create"); }
  void start() override { journal().push_back(label + ".start@" + std::to_string(world().clock().frameCount())); }
  void update() override { journal().push_back(label + ".update@" + std::to_string(world().clock().frameCount())); }
  void onDestroy() override { journal().push_back(label + ".destroy"); }
  void Ping() { journal().push_back(label + ".ping@" + std::to_string(world().clock().frameCount())); }
  void Add(int n) { count += n; }
  void Raise() { onPing.raise("onPing", *this); }
};

inline void Probe::reflect(TypeBuilder<Probe>& t) {
  t.base<Component>();
  t.field("label", &Probe::label);
  t.field("count", &Probe::count);
  t.field("target", &Probe::target);
  t.field("peer", &Probe::peer);
  t.field("onPing", &Probe::onPing);
  // Registration lets tests reach these by name, as in call("Add", 3) or invoke("Ping", 0.3).
  t.method("Ping", &Probe::Ping);
  t.method("Add", &Probe::Add);
  t.method("Raise", &Probe::Raise);
}

// Records only its per-frame steps, quietly.
class Quiet : public Component {
  FW_COMPONENT(Quiet)
};
inline void Quiet::reflect(TypeBuilder<Quiet>& t) { t.base<Component>(); }

}  // namespace fw::test
