#pragma once
#include <cstdint>
#include <string_view>

#include "platform/scene/object.h"
#include "platform/scene/type_info.h"

namespace fw {

class Node;
class World;
class Random;
class Sequence;

// Behaviour attached to a node. The world calls onCreate when the node is made or cloned,
// start before the first per-frame step (in the frame after the component appeared), update
// once per frame while the node is active, and onDestroy when the node is destroyed.
class Component : public Object {
 public:
  static constexpr const char* kTypeName = "Component";
  static void reflect(TypeBuilder<Component>&) {}
  virtual const TypeInfo& type() const = 0;

  virtual ~Component() = default;

  Node& node() const { return *node_; }
  World& world() const;

  // The per-frame step runs only while enabled and the node is active in the hierarchy.
  bool enabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }

  virtual void onCreate() {}
  virtual void start() {}
  virtual void update() {}
  virtual void onDestroy() {}
  // State that lives outside the declared fields (a particle system's particles), folded
  // into the scene's determinism hash.
  virtual uint64_t runtimeStateHash() const { return 0; }

  // Shortcuts to the services every component uses.
  float dt() const;
  double time() const;
  // The frame time that really passed, whatever the clock's time scale (camera, interface).
  float unscaledDt() const;
  Random& random() const;
  template <class T>
  T* get() const;

  // Calls one of this component's by-name methods after `delay` seconds; cancelled if the
  // node is destroyed first.
  void invoke(std::string_view method, double delay);
  // Runs a timed sequence owned by this component; cancelled if the node is destroyed.
  void startSequence(std::string_view name, Sequence sequence);
  // Calls a by-name method now; false if this type has no such method.
  bool call(std::string_view method, const Arg& arg = {});

 private:
  friend class Node;
  friend class World;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool registered_ = false;
};

}  // namespace fw
