/*
 * Drives the scene frame by frame and manages how nodes and components come to life, are copied
 * and go away. Cloning builds the whole copy first, then redirects its references, and only then
 * registers components and calls onCreate, so that code sees a finished copy. Registered
 * components enter live_, which step walks for start and update, and the per-type lists behind
 * component queries. Destroy requests gather in a queue that is emptied at the end of the frame.
 * Template nodes share the node code but sit under their own root and are not awakened by the
 * single-node clone calls.
 */
#include "platform/scene/world.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/log.h"

namespace fw {
namespace {
// How many nodes a clone or a destruction touches, so that a trace can count live nodes.
size_t nodesInSubtree(const Node& root) {
  size_t count = 0;
  std::vector<const Node*> open{&root};
  while (!open.empty()) {
    const Node* n = open.back();
    open.pop_back();
    ++count;
    for (size_t i = 0; i < n->childCount(); ++i) open.push_back(n->child(i));
  }
  return count;
}
}  // namespace

World::World(uint64_t seed)
    : random_(seed),
      scheduler_(*this),
      sceneRoot_(std::make_unique<Node>(this, "<scene>")),
      templateRoot_(std::make_unique<Node>(this, "<templates>")),
      mainThread_(std::this_thread::get_id()) {
  // createNode copies this flag from the parent, so marking the root marks everything created
  // beneath it.
  templateRoot_->template_ = true;
}

void World::requireMainThread(const char* what) const {
  if (std::this_thread::get_id() == mainThread_) return;
  logError(std::string("the live scene is touched off the main thread: ") + what);
  std::abort();
}

World::~World() {
  // Whoever listened may already be gone; tearing the scene down is not an event to report.
  trace_ = nullptr;
  // Makes clearScene drop the queue without flushing it. The roots are then reset by hand because
  // live_ and typedLists_ are declared later and would otherwise be gone before the nodes.
  inTeardown_ = true;
  clearScene();
  sceneRoot_.reset();
  templateRoot_.reset();
}

void World::step(double measuredDt) {
  clock_.beginFrame(measuredDt);
  for (auto& hook : inputHooks_) hook(*this);

  // Components that appeared during this frame wait for the next one.
  const size_t count = live_.size();
  // (By index, with nothing of the entry read after the call: the calls may add entries.)
  for (size_t i = 0; i < count; ++i) {
    Component* c = live_[i].c;
    // The alive token must be tested first: once it reads false, c may point to freed memory. A
    // component that is disabled or inactive now keeps started_ false and gets its start in a
    // later frame.
    if (!*live_[i].alive || c->started_ || !c->enabled_ || !c->node().activeInHierarchy()) continue;
    c->started_ = true;
    Acting acting(*this, *c);
    c->start();
  }
  // A separate pass, so every start of this frame runs before the first update. A component
  // enabled by someone's update still has started_ false and waits for the next frame.
  for (size_t i = 0; i < count; ++i) {
    Component* c = live_[i].c;
    if (!*live_[i].alive || !c->started_ || !c->enabled_ || !c->node().activeInHierarchy()) continue;
    Acting acting(*this, *c);
    c->update();
  }

  scheduler_.runDue();
  for (auto& system : systems_) system(*this);

  const double now = clock_.time();
  for (auto it = timedDestroys_.begin(); it != timedDestroys_.end();) {
    // The tolerance absorbs rounding in summed frame times. With a delay of 0.1 and frames of
    // 1/60, the sixth frame may land a hair below the due time and still counts. An entry whose
    // node has already died is simply erased.
    if (it->due <= now + 1e-7) {
      if (Node* n = it->node.get()) destroy(*n);
      it = timedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  flushDestroys();
  if (std::erase_if(live_, [](const LiveEntry& e) { return !*e.alive; }) > 0) noteComponentDeaths();
}

// A null parent means the top level of the scene. The returned reference survives growth of
// children_, since the vector holds pointers and not the nodes themselves.
Node& World::createNode(std::string name, Node* parent) {
  Node* p = parent ? parent : sceneRoot_.get();
  if (!p->template_) requireMainThread("a node is created");
  auto n = std::make_unique<Node>(this, std::move(name));
  n->parent_ = p;
  n->template_ = p->template_;
  Node& ref = *n;
  p->children_.push_back(std::move(n));
  return ref;
}

Node& World::createTemplateNode(std::string name, Node* parent) {
  return createNode(std::move(name), parent ? parent : templateRoot_.get());
}

// A repeated call does nothing, so a component has one entry in live_. Typed lists receive it
// through pending, because a walk may be holding iterators into entries.
void World::registerComponent(Component& c) {
  if (c.registered_) return;
  c.registered_ = true;
  live_.push_back({&c, c.aliveToken()});
  for (auto& [type, list] : typedLists_)
    if (void* typed = list->cast(c)) list->pending.push_back({typed, c.aliveToken()});
}

World::TypedList& World::typedList(std::type_index type, void* (*cast)(Component&)) const {
  std::unique_ptr<TypedList>& slot = typedLists_[type];
  if (!slot) {
    // The first query of a type finds what is already live; registration keeps it current.
    slot = std::make_unique<TypedList>();
    slot->cast = cast;
    slot->seenDeaths = componentDeaths_;
    for (const LiveEntry& e : live_)
      if (*e.alive)
        if (void* typed = cast(*e.c)) slot->entries.push_back({typed, e.alive});
    return *slot;
  }
  TypedList& list = *slot;
  // Merging or erasing now would invalidate the iterators of the running walk, so pending entries
  // and dead ones wait for a query made with no walker.
  if (list.walkers > 0) return list;
  // The dead are swept only if the death count has moved since this list last looked; otherwise a
  // query skips the scan.
  if (list.seenDeaths != componentDeaths_) {
    std::erase_if(list.entries, [](const TypedList::Entry& e) { return !*e.alive; });
    list.seenDeaths = componentDeaths_;
  }
  for (TypedList::Entry& e : list.pending)
    if (*e.alive) list.entries.push_back(std::move(e));
  list.pending.clear();
  return list;
}

// Copies everything except the name and position and rotation of dst, which the caller sets.
// Fields are copied as they are, so references still point into the source until the caller runs
// remap with the filled map. Nothing is registered here.
void World::cloneInto(const Node& src, Node& dst, CloneMap& map) {
  map.nodes[&src] = &dst;
  dst.tag_ = src.tag_;
  dst.active_ = src.active_;
  dst.localScale_ = src.localScale_;
  dst.poseChanged();  // the poses set on the new nodes before this call, too
  for (const auto& sc : src.components_) {
    if (!sc->alive()) continue;
    const TypeInfo& t = sc->type();
    std::unique_ptr<Component> c = t.create();
    c->node_ = &dst;
    c->enabled_ = sc->enabled_;
    for (const FieldInfo* f : t.allFields()) f->copy(*c, *sc);
    map.components[sc.get()] = c.get();
    dst.components_.push_back(std::move(c));
  }
  for (const auto& sch : src.children_) {
    if (!sch->alive()) continue;
    Node& ch = createNode(sch->name_, &dst);
    ch.localPos_ = sch->localPos_;
    ch.localRot_ = sch->localRot_;
    cloneInto(*sch, ch, map);
  }
}

// Climbs from the acting component's node to the first node that owns clones or was itself
// adopted. If A owns clones and made B elsewhere in the scene, a clone made by B finds A through
// B's cloneOwner_ and goes when A goes.
void World::adoptClone(Node& clone) {
  if (!acting_ || !acting_->alive()) return;
  Node* owner = nullptr;
  for (Node* n = &acting_->node(); n && n != sceneRoot_.get() && !owner; n = n->parent_)
    owner = n->ownsClones() ? n : n->cloneOwner_.get();
  // A clone inside its owner's subtree goes with it anyway.
  if (!owner || clone.isDescendantOf(owner)) return;
  clone.cloneOwner_ = owner;
  auto& owned = owner->ownedClones_;
  // Dead references are swept only when the vector is full, which keeps adding cheap. With 8 of 8
  // slots used and 5 dead, 3 remain and no reallocation is needed.
  if (owned.size() == owned.capacity()) std::erase_if(owned, [](const Ref<Node>& r) { return !r; });
  owned.push_back(&clone);
}

// The order matters: owner and references are settled before awaken, so onCreate can rely on both.
// The trace comes last and reports the pose and node count that onCreate left behind.
void World::finishClone(Node& root, const CloneMap& map) {
  if (!root.template_) adoptClone(root);
  for (const auto& [src, dst] : map.components)
    for (const FieldInfo* f : dst->type().allFields())
      if (f->remap) f->remap(*dst, map);
  if (!root.template_) awaken(root);
  if (tracing() && !root.template_) {
    const glm::vec3 p = root.position();
    trace("clone", {{"name", root.name_}, {"tag", root.tag_}, {"pos", {p.x, p.y, p.z}}, {"nodes", nodesInSubtree(root)}});
  }
}

void World::awaken(Node& n) {
  // All components of the node are registered before the first onCreate, so a query made there can
  // already find its siblings.
  for (const auto& c : n.components_) registerComponent(*c);
  for (const auto& c : n.components_)
    if (c->alive()) {
      Acting acting(*this, *c);
      c->onCreate();
    }
  for (size_t i = 0; i < n.children_.size(); ++i) awaken(*n.children_[i]);
}

Node& World::instantiate(const Node& source, const glm::vec3& position, const glm::quat& rotation, Node* parent) {
  Node& root = createNode(source.name_, parent);
  CloneMap map;
  cloneInto(source, root, map);
  // The pose is set before finishClone so that onCreate sees the final place.
  root.setPosition(position);
  root.setRotation(rotation);
  finishClone(root, map);
  return root;
}

Node& World::instantiateUnder(const Node& source, Node* parent) {
  Node& root = createNode(source.name_, parent);
  root.localPos_ = source.localPos_;
  root.localRot_ = source.localRot_;
  CloneMap map;
  cloneInto(source, root, map);
  finishClone(root, map);
  return root;
}

// One map serves all the children, and remapping waits until the last is copied, so the first
// child may refer to the last. Unlike finishClone, this records no clone owner and no trace event.
void World::instantiateChildren(const Node& container, Node* parent) {
  CloneMap map;
  std::vector<Node*> made;
  for (const auto& src : container.children_) {
    Node& root = createNode(src->name_, parent);
    root.localPos_ = src->localPos_;
    root.localRot_ = src->localRot_;
    cloneInto(*src, root, map);
    made.push_back(&root);
  }
  for (const auto& [src, dst] : map.components)
    for (const FieldInfo* f : dst->type().allFields())
      if (f->remap) f->remap(*dst, map);
  for (Node* n : made) awaken(*n);
}

// A given parent must itself be a template node: the flag inherited from it is what makes
// finishClone skip adoption, onCreate and the trace.
Node& World::cloneToTemplateStore(const Node& source, Node* templateParent) {
  return instantiateUnder(source, templateParent ? templateParent : templateRoot_.get());
}

// A node may be queued twice in one frame; the second reference reads empty by the time it is
// reached.
void World::destroy(Node& node) {
  if (!node.template_) requireMainThread("a node is destroyed");
  if (node.destroying_) return;
  destroyQueue_.push_back(&node);
}

void World::destroyAfter(Node& node, double delay) {
  if (!node.template_) requireMainThread("a node is destroyed");
  timedDestroys_.push_back({&node, clock_.time() + delay});
}

void World::destroyImmediate(Node& node) {
  if (node.destroying_ || !node.alive()) return;
  if (!node.template_) requireMainThread("a node is destroyed");
  if (tracing() && !node.template_) {
    const glm::vec3 p = node.position();
    trace("destroy", {{"name", node.name_}, {"tag", node.tag_}, {"pos", {p.x, p.y, p.z}}, {"nodes", nodesInSubtree(node)}});
  }
  // The whole subtree is marked before any onDestroy runs, so look-ups skip it and destroy calls
  // on its nodes return early.
  collectDestroy(node);
  destroyNow(node);
}

void World::collectDestroy(Node& n) {
  n.destroying_ = true;
  for (const auto& c : n.children_) collectDestroy(*c);
}

// Works in passes, parents before children: every onDestroy runs while the whole subtree is still
// alive, and only then is it marked dead. The node must have a parent. Unregistered components,
// such as those of templates, get no onDestroy.
void World::destroyNow(Node& n) {
  std::vector<Node*> order{&n};
  for (size_t i = 0; i < order.size(); ++i)
    for (const auto& ch : order[i]->children_) order.push_back(ch.get());
  for (Node* cur : order)
    for (size_t i = 0; i < cur->components_.size(); ++i) {
      Component& c = *cur->components_[i];
      if (c.alive() && c.registered_) c.onDestroy();
    }
  // Every reference to the subtree reads empty from here on; pending calls and sequences
  // see their owners dead and are dropped.
  std::vector<Ref<Node>> owned;
  // The references to owned clones are copied out because erasing n from its siblings frees the
  // nodes that hold them.
  for (Node* cur : order) {
    for (const auto& c : cur->components_) c->markDead();
    cur->markDead();
    for (const Ref<Node>& r : cur->ownedClones_)
      if (r) owned.push_back(r);
  }
  noteComponentDeaths();
  if (!n.template_) ++nodeEpochs_.components;
  auto& siblings = n.parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == &n; });
  if (it != siblings.end()) siblings.erase(it);
  // What the subtree cloned goes with it.
  for (const Ref<Node>& r : owned)
    if (Node* clone = r.get()) destroyImmediate(*clone);
}

void World::flushDestroys() {
  // Destruction can queue more (an item's clean-up sweep); run until nothing is left.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Node>> batch;
    // Requests made during the loop go into the emptied queue and not into the vector being
    // walked.
    batch.swap(destroyQueue_);
    for (const Ref<Node>& r : batch)
      if (Node* n = r.get()) destroyImmediate(*n);
  }
}

// Takes the last child afresh each round, since one destruction can also remove siblings that the
// node had cloned.
void World::clearScene() {
  while (!sceneRoot_->children_.empty()) destroyImmediate(*sceneRoot_->children_.back());
  destroyQueue_.clear();
  if (!inTeardown_) flushDestroys();
  std::erase_if(live_, [](const LiveEntry& e) { return !*e.alive; });
  noteComponentDeaths();
}

// Depth first, so a match inside an earlier child wins over a later sibling. An inactive node
// hides its whole subtree.
Node* World::findByNameIn(const Node& n, std::string_view name) const {
  for (const auto& c : n.children_) {
    if (!c->active_ || c->destroying_) continue;
    if (c->name_ == name) return c.get();
    if (Node* f = findByNameIn(*c, name)) return f;
  }
  return nullptr;
}

Node* World::findByName(std::string_view name) const { return findByNameIn(*sceneRoot_, name); }

void World::findTagIn(const Node& n, std::string_view tag, std::vector<Node*>& out) const {
  for (const auto& c : n.children_) {
    if (!c->active_ || c->destroying_) continue;
    if (c->tag_ == tag) out.push_back(c.get());
    findTagIn(*c, tag, out);
  }
}

std::vector<Node*> World::findAllByTag(std::string_view tag) const {
  std::vector<Node*> out;
  findTagIn(*sceneRoot_, tag, out);
  return out;
}

// For "A/B/C", first is "A" and "B/C" is looked up below it. If several top-level nodes are called
// "A", the next is tried when the rest is not found. Inactive top-level nodes are matched too.
Node* World::findPath(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (const auto& c : sceneRoot_->children_) {
    if (c->name_ != first || c->destroying_) continue;
    if (slash == std::string_view::npos) return c.get();
    if (Node* n = c->find(path.substr(slash + 1))) return n;
  }
  return nullptr;
}

void World::trace(std::string_view event, nlohmann::json fields) {
  if (!trace_) return;
  nlohmann::json e = {{"t", clock_.time()}, {"frame", clock_.frameCount()}, {"event", event}};
  // A caller's field named t, frame or event replaces the standard value.
  for (auto& [k, v] : fields.items()) e[k] = v;
  trace_->record(e);
}

}  // namespace fw
