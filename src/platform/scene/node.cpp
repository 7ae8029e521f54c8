/*
 * Keeps a tree in which each parent owns its children, and derives world poses and activity from
 * the chain of parents. Setters write only local state, then bump counters held by the world;
 * readers compare those counters with the ones they last saw and recompute on a mismatch.
 * World-space setters convert through the parent's pose back into local values. Template nodes
 * bypass both the counters and the caches, so their results are worked out on each request.
 */
#include "platform/scene/node.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/euler.h"
#include "platform/core/matrix_product.h"
#include "platform/scene/world.h"

namespace fw {

Node::Node(World* world, std::string name)
    : world_(world), name_(std::move(name)), epochs_(&world->nodeEpochs_) {}

Node::~Node() {
  components_.clear();
  children_.clear();
}

// A live node stores the answer with the epoch it was found at, and the recursion does the same
// for the ancestors it asks. An inactive node answers without asking its parent.
bool Node::findActive() const {
  if (!parent_) return true;  // a world's hidden root
  const bool active = active_ && parent_->activeInHierarchy();
  if (!template_) activeKept_ = active, activeAt_ = epochs_->active;
  return active;
}

void Node::setActive(bool a) {
  if (a == active_) return;
  active_ = a;
  hierarchyChanged();
}

void Node::hierarchyChanged() {
  if (!template_) ++world_->nodeEpochs_.active;
}

// The hidden root is the one node here without a parent_, so a parent lacking its own parent is
// reported as null.
Node* Node::parent() const { return (parent_ && parent_->parent_) ? parent_ : nullptr; }

Node* Node::findChild(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

// Empty parts are skipped, so a leading slash still starts at this node. For "Fitil/FIT" the first
// pass takes "Fitil" and leaves "FIT"; the second finds no slash and empties the path. Stepping
// ".." above the top level gives null.
Node* Node::find(std::string_view path) const {
  const Node* n = this;
  while (!path.empty() && n) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (part == "..")
      n = n->parent();
    else if (!part.empty() && part != ".")
      n = n->findChild(part);
    // npos + 1 would wrap to 0 and leave the path unchanged, so the last part needs its own case.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Node*>(n);
}

size_t Node::siblingIndex() const {
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return i;
  return 0;
}

void Node::setParent(Node* p, bool keepWorldPose) {
  Node* newParent = p ? p : (template_ ? world_->templateRoot_.get() : world_->sceneRoot_.get());
  // Moving under itself or a descendant would make a cycle, so such a call does nothing.
  if (newParent == parent_ || newParent->isDescendantOf(this) || newParent == this) return;
  // Read before the move, since both values depend on the old parent.
  const glm::vec3 wp = position();
  const glm::quat wr = rotation();
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
  // Ownership is taken out first; erasing a filled slot would destroy this node.
  std::unique_ptr<Node> self = std::move(*it);
  siblings.erase(it);
  parent_ = newParent;
  newParent->children_.push_back(std::move(self));
  poseChanged();
  hierarchyChanged();
  // Only position and rotation are restored; the local scale stays, so the size in the world can
  // change with the new parent.
  if (keepWorldPose) {
    setPosition(wp);
    setRotation(wr);
  }
}

std::string Node::path() const {
  std::string p = name_;
  for (const Node* n = parent(); n; n = n->parent()) p = n->name_ + "/" + p;
  return p;
}

bool Node::isDescendantOf(const Node* a) const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == a) return true;
  return false;
}

glm::vec3 Node::localEulerAngles() const { return quatToEuler(localRot_); }
void Node::setLocalEulerAngles(const glm::vec3& e) { setLocalRotation(eulerToQuat(e)); }

glm::mat4 Node::localMatrix() const {
  // glm::scale(glm::translate(I, p) * glm::mat4_cast(q), s), every sum and product as glm
  // makes it.
  glm::mat4 t(1.0f);
  for (int i = 0; i < 4; ++i) t[3][i] = t[0][i] * localPos_.x + t[1][i] * localPos_.y + t[2][i] * localPos_.z + t[3][i];
  glm::mat4 m = productInGlmOrder(t, glm::mat4(glm::mat3_cast(localRot_)));
  // Scaling the first three columns applies scale before rotation and leaves the translation
  // untouched.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) m[j][i] *= localScale_[j];
  return m;
}

glm::mat4 Node::findWorld() const {
  if (template_) {
    const Node* p = parent();
    return p ? productInGlmOrder(p->worldMatrix(), localMatrix()) : localMatrix();
  }
  return cachedWorld();
}

const glm::mat4& Node::cachedWorld() const {
  const uint64_t epoch = epochs_->pose;
  if (worldStamp_ != 0 && checkedEpoch_ == epoch) return worldCache_;
  const Node* p = parent();
  const glm::mat4* parentWorld = p ? &p->cachedWorld() : nullptr;
  // Read after the parent's cachedWorld(), which may have just issued a new stamp. If the parent
  // goes from stamp 4 to 9, a child made from 4 is rebuilt, while nodes elsewhere with unchanged
  // inputs keep their matrices.
  const uint64_t parentStamp = p ? p->worldStamp_ : 0;
  if (worldStamp_ == 0 || madeAtPose_ != poseVersion_ || madeUnder_ != p || madeFromParent_ != parentStamp) {
    worldCache_ = parentWorld ? productInGlmOrder(*parentWorld, localMatrix()) : localMatrix();
    worldStamp_ = ++world_->nodeEpochs_.worldStamps;
    madeAtPose_ = poseVersion_;
    madeUnder_ = p;
    madeFromParent_ = parentStamp;
  }
  checkedEpoch_ = epoch;
  return worldCache_;
}

void Node::poseChanged() {
  ++poseVersion_;
  if (!template_) ++world_->nodeEpochs_.pose;
}

void Node::setLocalPosition(const glm::vec3& p) {
  localPos_ = p;
  poseChanged();
}

void Node::setLocalRotation(const glm::quat& q) {
  localRot_ = q;
  poseChanged();
}

void Node::setLocalScale(const glm::vec3& s) {
  localScale_ = s;
  poseChanged();
}

glm::vec3 Node::position() const {
  const Node* p = parent();
  return p ? glm::vec3(p->worldMatrix() * glm::vec4(localPos_, 1.0f)) : localPos_;
}

void Node::setPosition(const glm::vec3& w) {
  const Node* p = parent();
  // Needs an invertible parent matrix. With a parent at x = 10 and scale 2, world x = 14 becomes
  // local x = 2.
  localPos_ = p ? glm::vec3(glm::inverse(p->worldMatrix()) * glm::vec4(w, 1.0f)) : w;
  poseChanged();
}

glm::quat Node::rotation() const {
  const Node* p = parent();
  return p ? p->rotation() * localRot_ : localRot_;
}

void Node::setRotation(const glm::quat& q) {
  const Node* p = parent();
  localRot_ = glm::normalize(p ? glm::inverse(p->rotation()) * q : q);
  poseChanged();
}

glm::vec3 Node::eulerAngles() const { return quatToEuler(rotation()); }
void Node::setEulerAngles(const glm::vec3& e) { setRotation(eulerToQuat(e)); }

void Node::rotateSelf(const glm::vec3& e) { setLocalRotation(glm::normalize(localRot_ * eulerToQuat(e))); }

void Node::rotateWorld(const glm::vec3& e) { setRotation(eulerToQuat(e) * rotation()); }

void Node::rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
  const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // A point at (1, 0, 0) turned 90 degrees about the y axis through the origin lands at (0, 0,
  // -1). The axis must not have zero length.
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Node::translateSelf(const glm::vec3& v) { setPosition(position() + rotation() * v); }

Component* Node::getByTypeName(std::string_view typeName) const {
  for (const auto& c : components_)
    if (c->alive() && c->type().isA(typeName)) return c.get();
  return nullptr;
}

bool Node::ownsClones() const {
  for (const auto& c : components_)
    if (c->alive() && c->type().makesCloneOwner()) return true;
  return false;
}

Component& Node::addComponent(std::unique_ptr<Component> c) {
  c->node_ = this;
  Component& ref = *c;
  // Stored before onCreate runs, so the component can already be found on its node; the reference
  // stays valid if the vector grows.
  components_.push_back(std::move(c));
  if (!template_) {
    ++world_->nodeEpochs_.components;
    world_->registerComponent(ref);
    World::Acting acting(*world_, ref);
    ref.onCreate();
  }
  return ref;
}

}  // namespace fw
