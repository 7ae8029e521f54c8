/*
 * Builds a small template tree whose probes refer to each other, clones it in several ways and
 * checks what the copies point at. Probes write their lifecycle calls and pings to a shared
 * journal, which is how the tests see order and event delivery. References inside the template
 * must move to the clone, while those leading out of it stay as they were. The last test attaches
 * a trace sink and balances the node counts of clones against those of destructions.
 */
#include <gtest/gtest.h>

#include "platform/core/euler.h"
#include "probe.h"

namespace fw::test {
namespace {

class CloneTest : public testing::Test {
 protected:
  void SetUp() override {
    // The journal is shared between tests, so entries from an earlier one would break the exact
    // comparisons.
    journal().clear();
    // Template: Item { Probe(target -> Item/Fitil, peer -> Fitil's probe, onPing -> Fitil.Ping) }
    //           └─ Fitil { Probe }
    Node& fitil = world.createTemplateNode("Fitil", &tmpl);
    fitil.setLocalPosition({0, 1, 0});
    fitilProbe = &fitil.add<Probe>();
    fitilProbe->label = "fitil";
    itemProbe = &tmpl.add<Probe>();
    itemProbe->label = "item";
    itemProbe->count = 7;
    itemProbe->target = &fitil;
    itemProbe->peer = fitilProbe;
    itemProbe->onPing.add(fitil, "Probe", "Ping");
    tmpl.setLocalPosition({5, 5, 5});
    tmpl.setTag("Exp");
  }
  // Must be declared before the node references, because members are initialised in declaration
  // order and those initialisers call world.
  World world;
  Node& tmpl = world.createTemplateNode("Item");
  Node& outside = world.createNode("Outside");
  Probe* fitilProbe = nullptr;
  Probe* itemProbe = nullptr;
};

TEST_F(CloneTest, TemplatesAreInert) {
  world.step();
  EXPECT_TRUE(journal().empty());
  EXPECT_TRUE(tmpl.isTemplate());
  // Look-ups by name don't find templates, even though the node exists in this world.
  EXPECT_EQ(world.findByName("Item"), nullptr);
}

TEST_F(CloneTest, CloneCopiesFieldsAndRemapsInternalReferences) {
  Node& c = world.instantiate(tmpl, {1, 2, 3}, eulerToQuat({0, 90, 0}));
  Probe* p = c.get<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, itemProbe);
  EXPECT_EQ(p->count, 7);
  EXPECT_EQ(p->label, "item");
  EXPECT_EQ(c.tag(), "Exp");
  Node* cf = c.findChild("Fitil");
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(p->target.get(), cf);
  EXPECT_EQ(p->peer.get(), cf->get<Probe>());
  // Both components of the clone were created, in tree order.
  EXPECT_EQ(journal(), (std::vector<std::string>{"item.create", "fitil.create"}));
  journal().clear();
  p->Raise();
  world.step();
  // Raise() calls the target at once, before the first step, hence frame 0. Only the front entry
  // is checked because step() then logs starts and updates too.
  EXPECT_EQ(journal().front(), "fitil.ping@0");
}

TEST_F(CloneTest, ReferencesOutsideTheTemplateStayShared) {
  itemProbe->target = &outside;
  Node& c = world.instantiateUnder(tmpl, nullptr);
  EXPECT_EQ(c.get<Probe>()->target.get(), &outside);
}

TEST_F(CloneTest, ThreeCloneForms) {
  Node& parent = world.createNode("Parent");
  parent.setPosition({100, 0, 0});
  Node& atPose = world.instantiate(tmpl, {1, 2, 3}, glm::quat(1, 0, 0, 0));
  Node& atPoseUnder = world.instantiate(tmpl, {1, 2, 3}, glm::quat(1, 0, 0, 0), &parent);
  Node& keepLocal = world.instantiateUnder(tmpl, &parent);
  EXPECT_EQ(atPose.parent(), nullptr);
  EXPECT_NEAR(atPose.position().x, 1.0f, 1e-5f);
  EXPECT_EQ(atPoseUnder.parent(), &parent);
  EXPECT_NEAR(atPoseUnder.position().x, 1.0f, 1e-5f);
  // The world x of 1 is kept under a parent at 100, so the local x becomes 1 - 100 = -99. The form
  // below keeps the template's local 5 instead and lands at 105.
  EXPECT_NEAR(atPoseUnder.localPosition().x, -99.0f, 1e-4f);
  EXPECT_EQ(keepLocal.parent(), &parent);
  EXPECT_NEAR(keepLocal.localPosition().x, 5.0f, 1e-5f);
  EXPECT_NEAR(keepLocal.position().x, 105.0f, 1e-4f);
  EXPECT_NEAR(keepLocal.findChild("Fitil")->localPosition().y, 1.0f, 1e-6f);
}

TEST_F(CloneTest, EventOfADestroyedTargetCallsNothing) {
  Node& c = world.instantiateUnder(tmpl, nullptr);
  Probe* p = c.get<Probe>();
  world.destroyImmediate(*c.findChild("Fitil"));
  // Destroying the child writes to the journal as well, so it is cleared before the event is
  // raised. The template's own Fitil is still alive, and an event still aimed at it would show up
  // here.
  journal().clear();
  p->Raise();
  EXPECT_TRUE(journal().empty());
}

}  // namespace
}  // namespace fw::test

namespace fw::test {
namespace {

struct TraceLog : TraceSink {
  void record(const nlohmann::json& e) override { entries.push_back(e); }
  std::vector<nlohmann::json> entries;
};

// Clones and destructions say how many nodes they add and remove, so that the nodes alive at any
// moment of a long run can be counted from its trace; a child removed on its own counts once.
TEST_F(CloneTest, TraceCountsTheNodesOfClonesAndDestructions) {
  // A third level makes each clone three nodes and lets the removal of Fitil take a child with it.
  Node& deeper = world.createTemplateNode("Spark", tmpl.findChild("Fitil"));
  (void)deeper;
  TraceLog log;
  world.setTrace(&log);
  Node& a = world.instantiate(tmpl, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  Node& b = world.instantiate(tmpl, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  world.step();
  world.destroyImmediate(*b.findChild("Fitil"));
  // Deferred to the step below, so its count of 3 comes last although it is requested before b is
  // destroyed.
  world.destroy(a);
  world.destroyImmediate(b);
  world.step();
  // The log is local to this test while the world belongs to the fixture and outlives it, so the
  // sink must be detached first.
  world.setTrace(nullptr);
  int64_t alive = 0;
  std::vector<int64_t> counts;
  for (const auto& e : log.entries) {
    if (e["event"] != "clone" && e["event"] != "destroy") continue;
    const int64_t n = e["nodes"].get<int64_t>();
    counts.push_back(n);
    alive += e["event"] == "clone" ? n : -n;
  }
  // Two clones of 3, then Fitil with its child (2), what is left of b (1), and a (3): 6 added and
  // 6 removed.
  EXPECT_EQ(counts, (std::vector<int64_t>{3, 3, 2, 1, 3}));
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace fw::test
