#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/scene/node.h"
#include "platform/scene/scheduler.h"
#include "platform/scene/trace.h"

namespace fw {

// The live scene and the frame loop: nodes, the component lifecycle, the scheduler, the clock,
// the random generator, engine services and the per-frame systems (particles, audio).
//
// Frame order: input hooks, first-frame calls, per-frame steps, due delayed calls and
// sequences, systems (particles, audio, ...), then deferred destructions.
template <class T>
class ComponentList;

class World {
 public:
  explicit World(uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Random& random() { return random_; }
  Scheduler& scheduler() { return scheduler_; }
  const Scheduler& scheduler() const { return scheduler_; }

  // Runs one frame; `measuredDt` is ignored when the clock has a fixed frame time.
  void step(double measuredDt = 1.0 / 60.0);

  // Nodes. New nodes are created active at the top level, or under `parent`.
  Node& createNode(std::string name, Node* parent = nullptr);
  // A node in the template store: inert data that is only cloned.
  Node& createTemplateNode(std::string name, Node* parent = nullptr);
  const std::vector<std::unique_ptr<Node>>& roots() const { return sceneRoot_->children_; }

  // Clone forms: at a world pose at the top level or under a parent; under a parent keeping
  // the source's local pose.
  Node& instantiate(const Node& source, const glm::vec3& position, const glm::quat& rotation,
                    Node* parent = nullptr);
  Node& instantiateUnder(const Node& source, Node* parent);
  // Clones every child of `container` under `parent` (null: top level) as one group, so that
  // references between them point at each other's clones. Scenes are loaded this way.
  void instantiateChildren(const Node& container, Node* parent);
  // A copy that stays inert data in the template store (templates built from templates).
  Node& cloneToTemplateStore(const Node& source, Node* templateParent);

  // Deferred to the end of the frame; the whole subtree goes, with its pending calls.
  void destroy(Node& node);
  void destroyAfter(Node& node, double delay);
  void destroyImmediate(Node& node);
  // Destroys every node of the scene (templates stay).
  void clearScene();

  // Scene-wide look-ups over active nodes.
  Node* findByName(std::string_view name) const;
  std::vector<Node*> findAllByTag(std::string_view tag) const;
  // "A/B/C" from the top level of the scene.
  Node* findPath(std::string_view path) const;
  // Live components of type T (or derived from it) in creation order. The list is kept per
  // type from the first query on, so a query costs nothing per frame. Components made while
  // the list is walked show in the next query; ones destroyed meanwhile stay in this walk,
  // as they would in a copy.
  template <class T>
  ComponentList<T> componentsOf() const;
  // The first of them whose node is active in the hierarchy.
  template <class T>
  T* findComponent() const;

  // Services shared by components (audio, input, preferences, ...), owned by the world.
  template <class T>
  void setService(std::shared_ptr<T> s) {
    services_[std::type_index(typeid(T))] = std::move(s);
  }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Per-frame hooks. Input hooks run first in a frame; systems run after the scheduler.
  void addInputHook(std::function<void(World&)> hook) { inputHooks_.push_back(std::move(hook)); }
  void addSystem(std::function<void(World&)> system) { systems_.push_back(std::move(system)); }

  void setTrace(TraceSink* sink) { trace_ = sink; }
  bool tracing() const { return trace_ != nullptr; }
  void trace(std::string_view event, nlohmann::json fields = nlohmann::json::object());

  // Components in creation order (live scene only).
  size_t componentCount() const { return live_.size(); }

  // The component whose creation call, first-frame call, step, by-name method or sequence is
  // running now:
  // clones made meanwhile belong to the clone owner above it (see Node::ownsClones).
  class Acting {
   public:
    Acting(World& world, Component& c) : world_(world), previous_(world.acting_) { world.acting_ = &c; }
    ~Acting() { world_.acting_ = previous_; }
    Acting(const Acting&) = delete;
    Acting& operator=(const Acting&) = delete;

   private:
    World& world_;
    Component* previous_;
  };

  // Live nodes are made and destroyed only on the thread that made the world; other threads
  // may fill the template store. A breach stops the program with a message.
  void requireMainThread(const char* what) const;

 private:
  friend class Node;
  // For the nodes' world matrix and activeInHierarchy caches.
  NodeEpochs nodeEpochs_;
  struct LiveEntry {
    Component* c;
    std::shared_ptr<bool> alive;
  };
  template <class T>
  friend class ComponentList;
  // One per queried type: the components already cast, and those registered since the last
  // query (added at the next one, so that a walk over the list never sees it grow).
  struct TypedList {
    struct Entry {
      void* typed;  // the component as the list's type
      std::shared_ptr<bool> alive;
    };
    void* (*cast)(Component&);
    std::vector<Entry> entries;
    std::vector<Entry> pending;
    uint64_t seenDeaths = 0;
    int walkers = 0;  // ComponentList objects over this list
  };
  TypedList& typedList(std::type_index type, void* (*cast)(Component&)) const;
  void noteComponentDeaths() { ++componentDeaths_; }
  void registerComponent(Component& c);
  void cloneInto(const Node& src, Node& dst, CloneMap& map);
  void finishClone(Node& root, const CloneMap& map);
  void awaken(Node& n);
  void destroyNow(Node& n);
  void collectDestroy(Node& n);
  void flushDestroys();
  void adoptClone(Node& clone);
  Node* findByNameIn(const Node& n, std::string_view name) const;
  void findTagIn(const Node& n, std::string_view tag, std::vector<Node*>& out) const;

  Clock clock_;
  Random random_;
  Scheduler scheduler_;
  std::unique_ptr<Node> sceneRoot_;
  std::unique_ptr<Node> templateRoot_;
  std::vector<LiveEntry> live_;
  std::vector<Ref<Node>> destroyQueue_;
  struct TimedDestroy {
    Ref<Node> node;
    double due;
  };
  std::vector<TimedDestroy> timedDestroys_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
  std::vector<std::function<void(World&)>> inputHooks_;
  std::vector<std::function<void(World&)>> systems_;
  TraceSink* trace_ = nullptr;
  bool inTeardown_ = false;
  Component* acting_ = nullptr;
  std::thread::id mainThread_;
  mutable std::unordered_map<std::type_index, std::unique_ptr<TypedList>> typedLists_;
  uint64_t componentDeaths_ = 0;  // bumped whenever registered components die
};

// A walk over one type's live components (see World::componentsOf). Entries destroyed while
// it runs are skipped. While any walk of a type is under way a nested query of that type
// leaves the list as it is, so the outer walk stays valid.
template <class T>
class ComponentList {
  using List = World::TypedList;
  using Entries = std::vector<List::Entry>;

 public:
  class iterator {
   public:
    iterator(typename Entries::const_iterator at, typename Entries::const_iterator end) : at_(at), end_(end) {
      skipDead();
    }
    T* operator*() const { return static_cast<T*>(at_->typed); }
    iterator& operator++() {
      ++at_;
      skipDead();
      return *this;
    }
    bool operator==(const iterator& o) const { return at_ == o.at_; }

   private:
    void skipDead() {
      while (at_ != end_ && !*at_->alive) ++at_;
    }
    typename Entries::const_iterator at_, end_;
  };
  explicit ComponentList(List& list) : list_(&list) { ++list_->walkers; }
  ComponentList(const ComponentList& o) : list_(o.list_) { ++list_->walkers; }
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() { --list_->walkers; }

  iterator begin() const { return iterator(list_->entries.begin(), list_->entries.end()); }
  iterator end() const { return iterator(list_->entries.end(), list_->entries.end()); }
  bool empty() const { return begin() == end(); }
  size_t size() const {
    size_t n = 0;
    for (auto it = begin(); it != end(); ++it) ++n;
    return n;
  }
  // A copy, for loops that make or destroy components of this type as they go.
  std::vector<T*> toVector() const {
    std::vector<T*> out;
    for (T* t : *this) out.push_back(t);
    return out;
  }

 private:
  List* list_;
};

template <class T>
ComponentList<T> World::componentsOf() const {
  auto cast = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
  return ComponentList<T>(typedList(std::type_index(typeid(T)), cast));
}

template <class T>
T* World::findComponent() const {
  for (T* t : componentsOf<T>())
    if (t->node().activeInHierarchy()) return t;
  return nullptr;
}

}  // namespace fw
