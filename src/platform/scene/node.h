#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace fw {

class World;

// What a world's nodes keep derived state against: `pose` moves with every change to a live
// node's pose, `active` with every change to a live node's active flag or parent,
// `components` with every component added to a live node and every live node destroyed (with
// its components), and `worldStamps` counts the world matrices made (each one's stamp).
struct NodeEpochs {
  uint64_t pose = 1;
  uint64_t active = 1;
  uint64_t components = 1;
  uint64_t worldStamps = 0;
};

// A node of the 3D scene: name, tag, active flag, ordered children and a local pose under its
// parent. World poses are derived from the parent chain on request; setting one keeps the
// other consistent.
class Node : public Object {
 public:
  Node(World* world, std::string name);
  ~Node() override;

  World& world() const { return *world_; }
  // The world's epochs, for state kept against the scene's shape.
  const NodeEpochs& epochs() const { return *epochs_; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool activeSelf() const { return active_; }
  void setActive(bool a);
  // Active itself and every ancestor. Kept until a live node's active flag or parent changes.
  // (A template node never reads the epoch: other threads may fill the template store.)
  bool activeInHierarchy() const { return activeAt_ != 0 && activeAt_ == epochs_->active ? activeKept_ : findActive(); }
  // Template nodes are stored data: never stepped, only cloned.
  bool isTemplate() const { return template_; }
  // A node that owns the clones it makes: one with a component of a type registered with
  // ownsClones(). Every clone made while one of the components in its subtree (or in a clone it
  // owns) runs is destroyed with it, wherever in the scene the clone was placed.
  bool ownsClones() const;
  // The node that owns this clone, if any.
  Node* cloneOwner() const { return cloneOwner_.get(); }

  // Hierarchy. parent() is null for a node at the top level of the scene.
  Node* parent() const;
  size_t childCount() const { return children_.size(); }
  Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  Node* findChild(std::string_view name) const;
  // "Fitil/FIT": child names separated by '/'. "" or "." is this node.
  Node* find(std::string_view path) const;
  size_t siblingIndex() const;
  // Moves this node under `p` (null: top level), keeping its world pose or its local pose.
  void setParent(Node* p, bool keepWorldPose = true);
  // Names from the top level down, joined by '/'.
  std::string path() const;
  bool isDescendantOf(const Node* n) const;

  // Local pose.
  const glm::vec3& localPosition() const { return localPos_; }
  void setLocalPosition(const glm::vec3& p);
  const glm::quat& localRotation() const { return localRot_; }
  void setLocalRotation(const glm::quat& q);
  const glm::vec3& localScale() const { return localScale_; }
  void setLocalScale(const glm::vec3& s);
  glm::vec3 localEulerAngles() const;
  void setLocalEulerAngles(const glm::vec3& e);

  // World pose. The world matrix is kept until the node's or an ancestor's pose changes, so the
  // many readers of a frame (emitters, renderers, their children) compute it at most once.
  glm::mat4 localMatrix() const;
  glm::mat4 worldMatrix() const { return checkedEpoch_ != 0 && checkedEpoch_ == epochs_->pose ? worldCache_ : findWorld(); }
  glm::vec3 position() const;
  void setPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void setRotation(const glm::quat& q);
  glm::vec3 eulerAngles() const;
  void setEulerAngles(const glm::vec3& e);
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

  // Rotates in the node's own frame (multiplies on the right).
  void rotateSelf(const glm::vec3& eulerDegrees);
  // Rotates about world axes (multiplies on the left).
  void rotateWorld(const glm::vec3& eulerDegrees);
  // Rotates about a world axis through a world point, turning the node with it.
  void rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
  // Moves along the node's own axes.
  void translateSelf(const glm::vec3& v);

  // Components.
  template <class T>
  T* get() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) return t;
    return nullptr;
  }
  template <class T>
  T* getInParent() const {
    return parent() ? parent()->get<T>() : nullptr;
  }
  template <class T>
  T* getInChildren() const;
  Component* getByTypeName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T& add() {
    return static_cast<T&>(addComponent(std::make_unique<T>()));
  }
  Component& addComponent(std::unique_ptr<Component> c);

 private:
  friend class World;
  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool template_ = false;
  bool destroying_ = false;
  Ref<Node> cloneOwner_;
  std::vector<Ref<Node>> ownedClones_;
  Node* parent_ = nullptr;  // the world's hidden root for top-level nodes
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  glm::vec3 localPos_{0.0f};
  glm::quat localRot_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  // The world matrix cache of a live node. Template nodes (which other threads may fill) keep
  // none. worldStamp_ is unique to each matrix made; a cache is good while the node's own pose,
  // parent and parent's stamp are those it was made from. A world-wide epoch that every pose
  // change moves lets a frame with nothing moved skip even that walk.
  mutable glm::mat4 worldCache_{1.0f};
  mutable uint64_t worldStamp_ = 0;        // 0: no cache
  mutable uint64_t checkedEpoch_ = 0;      // the world's epoch when the cache was last found good (0: never)
  mutable uint64_t madeFromParent_ = 0;    // the parent's worldStamp_ the cache was made from
  mutable const Node* madeUnder_ = nullptr;
  uint64_t poseVersion_ = 1;               // moves with every change of this node's pose or parent
  mutable uint64_t madeAtPose_ = 0;
  // activeInHierarchy() as found at the world's activity epoch activeAt_ (0: never; always for
  // template nodes and the hidden roots, which keep none).
  const NodeEpochs* epochs_;  // the world's
  mutable uint64_t activeAt_ = 0;
  mutable bool activeKept_ = false;
  bool findActive() const;
  void poseChanged();
  void hierarchyChanged();
  // Brings the cache up to date (parents first) and returns it.
  const glm::mat4& cachedWorld() const;
  glm::mat4 findWorld() const;
};

template <class T>
T* Node::getInChildren() const {
  if (auto* t = get<T>()) return t;
  for (const auto& c : children_)
    if (auto* t = c->getInChildren<T>()) return t;
  return nullptr;
}

template <class T>
T* Component::get() const {
  return node_->get<T>();
}

// References to nodes and components in scene data and their remapping in clones.
template <>
struct FieldTraits<Ref<Node>> {
  static void read(Ref<Node>& v, const nlohmann::json& j, RefResolver& r) { v = r.resolveNode(j); }
  static nlohmann::json write(const Ref<Node>& v) { return v ? nlohmann::json(v->path()) : nlohmann::json(); }
  static void remap(Ref<Node>& v, const CloneMap& m) {
    auto it = m.nodes.find(v.raw());
    if (it != m.nodes.end()) v = it->second;
  }
};

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void read(Ref<T>& v, const nlohmann::json& j, RefResolver& r) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    Node* n = r.resolveNode(j);
    if (!n) throw DataError("reference to no node");
    T* c = nullptr;
    if (j.is_object() && j.contains("component") && j["component"].is_string()) {
      c = dynamic_cast<T*>(n->getByTypeName(j["component"].get<std::string>()));
    } else {
      c = n->get<T>();
    }
    if (!c) throw DataError("node '" + n->name() + "' has no " + T::kTypeName + " component");
    v = c;
  }
  static nlohmann::json write(const Ref<T>& v) {
    return v ? nlohmann::json(v->node().path() + "#" + v->type().name) : nlohmann::json();
  }
  static void remap(Ref<T>& v, const CloneMap& m) {
    auto it = m.components.find(v.raw());
    if (it != m.components.end()) v = static_cast<T*>(it->second);
  }
};

}  // namespace fw
