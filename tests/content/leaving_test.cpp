// Leaving a catalog item at any moment takes everything it made with it: for every item, the
// scene holds exactly the nodes it held before the item was placed, whether the user leaves
// before lighting it, while its fuse burns, or in the middle of its effect.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content_world.h"
#include "platform/core/log.h"

namespace fw::test {
namespace {

size_t countNodes(const Node& n) {
  size_t count = 1;
  for (size_t i = 0; i < n.childCount(); ++i) count += countNodes(*n.child(i));
  return count;
}

size_t liveNodes(const World& w) {
  size_t count = 0;
  for (const auto& r : w.roots()) count += countNodes(*r);
  return count;
}

std::vector<std::string> catalogItems(ContentWorld& cw) {
  std::vector<std::string> ids;
  for (const std::string& id : cw.content.scenes().templateIds())
    if (Node* t = cw.content.scenes().findTemplate(id); t && t->get<Pyrotechnics>()) ids.push_back(id);
  return ids;
}

struct Moment {
  const char* name;
  // Runs the placed item up to the moment the user leaves it.
  std::function<void(ContentWorld&, Node& item)> until;
};

void tap(ContentWorld& cw, Node& item) {
  cw.runSeconds(0.2);
  item.get<Pyrotechnics>()->onPointerClick();
}

// `seconds` into the effect: after the fuse has burnt down, or the first clone or emitter away
// from the fuse, when blasts, shells, stars and smoke are on their way.
void intoTheEffect(ContentWorld& cw, Node& item, double seconds) {
  tap(cw, item);
  size_t seen = cw.trace.entries.size();
  auto effectStarted = [&] {
    for (; seen < cw.trace.entries.size(); ++seen) {
      const nlohmann::json& e = cw.trace.entries[seen];
      if ((e["event"] == "event" && e["name"] == "FitilStop") || e["event"] == "clone") return true;
      if (e["event"] == "emitter_play" && e["path"].get<std::string>().find("Fit") == std::string::npos) return true;
    }
    return false;
  };
  for (int i = 0; i < 15 * 60 && !effectStarted(); ++i) cw.steps(1);
  cw.runSeconds(seconds);
}

const Moment kMoments[] = {
    {"before_lighting", [](ContentWorld& cw, Node&) { cw.runSeconds(0.5); }},
    {"fuse_burning",
     [](ContentWorld& cw, Node& item) {
       tap(cw, item);
       cw.runSeconds(1.0);
     }},
    {"mid_effect", [](ContentWorld& cw, Node& item) { intoTheEffect(cw, item, 0.5); }},
    {"late_in_the_effect", [](ContentWorld& cw, Node& item) { intoTheEffect(cw, item, 3.0); }},
};

class LeavingAnItem : public testing::TestWithParam<Moment> {};

// Also: no item calls a method its type lacks, or reports any other engine error, on the way.
TEST_P(LeavingAnItem, LeavesNoNodeOfItBehind) {
  std::vector<std::string> errors;
  LogSink previous = setLogSink([&](LogLevel level, const std::string& m) {
    if (level == LogLevel::Error) errors.push_back(m);
  });
  ContentWorld cw(std::string("leaving_") + GetParam().name);
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  const std::vector<std::string> items = catalogItems(cw);
  ASSERT_GE(items.size(), 20u);
  for (const std::string& id : items) {
    SCOPED_TRACE(id);
    cw.trace.entries.clear();
    const size_t before = liveNodes(cw.world);
    Node& item = cw.place(id);
    GetParam().until(cw, item);
    ASSERT_TRUE(item.alive()) << "the item removed itself";
    cw.world.destroy(item);
    cw.steps(1);
    EXPECT_EQ(liveNodes(cw.world), before);
    if (liveNodes(cw.world) != before)
      for (const auto& r : cw.world.roots()) ADD_FAILURE() << "in the scene: " << r->path();
  }
  setLogSink(std::move(previous));
  for (const std::string& e : errors) ADD_FAILURE() << e;
}

INSTANTIATE_TEST_SUITE_P(Moments, LeavingAnItem, testing::ValuesIn(kMoments),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fw::test
