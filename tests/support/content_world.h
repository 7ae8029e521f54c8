#pragma once
// A headless world with the real scene data loaded: for running catalog items end to end and
// reading what they did from the trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/content.h"
#include "game_world.h"
#include "platform/core/disk_cache.h"
#include "temp_folder.h"
#include "shell/pyrotechnics.h"

namespace fw::test {

class MemoryTrace : public TraceSink {
 public:
  void record(const nlohmann::json& entry) override { entries.push_back(entry); }
  // Entries of one kind ("sound", "clone", ...), optionally whose `key` contains `part`.
  std::vector<nlohmann::json> of(const std::string& event, const std::string& key = "",
                                 const std::string& part = "") const {
    std::vector<nlohmann::json> out;
    for (const auto& e : entries) {
      if (e["event"] != event) continue;
      if (!key.empty() && (!e.contains(key) || e[key].get<std::string>().find(part) == std::string::npos)) continue;
      out.push_back(e);
    }
    return out;
  }
  std::vector<nlohmann::json> entries;
};

// Where the worlds of one test process keep the sound clips they synthesise: a test that loads
// the scene data again and again (on every screen shape, for every seed) makes its clips once
// and reads them back after, which is most of a load's time.
inline DiskCache contentCache() {
  return DiskCache(processTempFolder() / "content_cache", DiskCache::executableBuildId());
}

class ContentWorld : public GameWorld {
 public:
  explicit ContentWorld(const std::string& name, uint64_t seed = 1234)
      : GameWorld(name, seed), content(world, Content::defaultDataDir()) {
    content.setCache(contentCache());
    loaded = content.load();
    world.setTrace(&trace);
  }

  // Places a template as the catalog does: at (0, height, 0), no rotation, top level.
  Node& place(const std::string& id) {
    Node* t = content.scenes().findTemplate(id);
    if (!t) throw std::runtime_error("no template " + id);
    const Pyrotechnics* p = t->get<Pyrotechnics>();
    return world.instantiate(*t, {0.0f, p ? p->_height : 0.0f, 0.0f}, glm::quat(1, 0, 0, 0));
  }
  void runSeconds(double s) { steps(int(s / kDt + 0.5)); }

  Content content;
  bool loaded = false;
  MemoryTrace trace;
};

}  // namespace fw::test
