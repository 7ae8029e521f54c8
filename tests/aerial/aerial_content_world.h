#pragma once
// The real scene data of the aerial items (sound recipes, the standard fuse, the aerial effects
// and items), copied out of data/ so that other subsystems' data being edited cannot stop these
// runs. Otherwise as ContentWorld: fixed frame time and seed, silent audio, a recorded trace.
#include <filesystem>
#include <set>
#include <string>

#include "content_world.h"

namespace fw::test {

class AerialContentWorld : public GameWorld {
 public:
  explicit AerialContentWorld(const std::string& name) : GameWorld(name), content(world, dir / "data") {
    const std::filesystem::path from = Content::defaultDataDir();
    for (const char* sub : {"sounds", "common", "fx/aerial", "items/aerial"}) {
      std::filesystem::create_directories(dir / "data" / sub);
      std::filesystem::copy(from / sub, dir / "data" / sub, std::filesystem::copy_options::recursive);
    }
    content.setCache(contentCache());
    loaded = content.load();
    world.setTrace(&trace);
  }
  ~AerialContentWorld() { world.setTrace(nullptr); }  // the trace goes before the world

  // Places an item as the catalog does, runs its first frame and taps it.
  Node& light(const std::string& id) {
    Node* t = content.scenes().findTemplate(id);
    if (!t) throw std::runtime_error("no template " + id);
    Node& n = world.instantiate(*t, {0.0f, t->get<Pyrotechnics>()->_height, 0.0f}, glm::quat(1, 0, 0, 0));
    steps(1);
    n.get<Pyrotechnics>()->onPointerClick();
    return n;
  }
  void runSeconds(double s) { steps(framesFor(s)); }
  static int framesFor(double s) { return int(s / kDt + 0.5); }

  // Trace entries of one kind whose `key` is one of `values`.
  std::vector<nlohmann::json> where(const std::string& event, const std::string& key,
                                    const std::set<std::string>& values) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : trace.of(event))
      if (e.contains(key) && values.count(e[key].get<std::string>())) out.push_back(e);
    return out;
  }
  size_t count(const std::string& event, const std::string& key, const std::set<std::string>& values) const {
    return where(event, key, values).size();
  }

  MemoryTrace trace;
  Content content;
  bool loaded = false;
};

}  // namespace fw::test
