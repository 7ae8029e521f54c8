/*
 * Checks the per-type component lists a world hands out: what they contain, in what order, and
 * what happens when they change during a walk. Probes carry labels, so a list can be compared as a
 * vector of strings. Queries are repeated after each change because a list that was right when
 * first built must also follow later additions and removals. A derived probe type shows that a
 * query for the base includes subclasses, but not the reverse.
 */
#include <gtest/gtest.h>

#include "probe.h"

namespace fw::test {
namespace {

class LoudProbe : public Probe {
  FW_COMPONENT(LoudProbe)
};
// Declares the base type to the reflection data; the tests expect a LoudProbe in Probe queries as
// well as its own.
void LoudProbe::reflect(TypeBuilder<LoudProbe>& t) { t.base<Probe>(); }

template <class T>
std::vector<std::string> labels(const World& world) {
  std::vector<std::string> out;
  for (T* p : world.componentsOf<T>()) out.push_back(p->label);
  return out;
}

Probe& addProbe(World& world, const std::string& label, Node* parent = nullptr) {
  Probe& p = world.createNode(label, parent).add<Probe>();
  // Set after add(), so the label is not yet there when the component is created.
  p.label = label;
  return p;
}

class ComponentListTest : public testing::Test {
 protected:
  void SetUp() override { world.clock().setFixedFrameTime(1.0 / 60.0); }
  World world;
};

TEST_F(ComponentListTest, FollowsRegistrationAndDestructionInCreationOrder) {
  addProbe(world, "a");
  Node& b = addProbe(world, "b").node();
  EXPECT_EQ(labels<Probe>(world), (std::vector<std::string>{"a", "b"}));  // first query finds the live ones

  // Added after the first query, so it has to enter a list that already exists, and the lists of
  // both its own type and its base.
  LoudProbe& loud = world.createNode("c").add<LoudProbe>();
  loud.label = "c";
  world.createTemplateNode("tmpl").add<Probe>().label = "tmpl";  // inert data, never listed
  addProbe(world, "d");
  EXPECT_EQ(labels<Probe>(world), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(labels<LoudProbe>(world), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(world.componentsOf<Quiet>().empty());

  world.destroy(b);
  EXPECT_EQ(labels<Probe>(world).size(), 4u) << "a deferred destroy waits for the end of the frame";
  world.step();
  EXPECT_EQ(labels<Probe>(world), (std::vector<std::string>{"a", "c", "d"}));

  // Unlike destroy(), this takes effect before the next line, with no step in between.
  world.destroyImmediate(loud.node());
  EXPECT_EQ(labels<Probe>(world), (std::vector<std::string>{"a", "d"}));
  EXPECT_TRUE(world.componentsOf<LoudProbe>().empty());

  world.clearScene();
  EXPECT_TRUE(world.componentsOf<Probe>().empty());
  // The world stays usable after clearScene(), and the new list holds nothing from before.
  addProbe(world, "e");
  EXPECT_EQ(labels<Probe>(world), (std::vector<std::string>{"e"}));
}

TEST_F(ComponentListTest, AWalkThatMakesAndDestroysComponentsStaysValid) {
  std::vector<Probe*> probes;
  for (int i = 0; i < 8; ++i) probes.push_back(&addProbe(world, "p" + std::to_string(i)));
  std::vector<std::string> seen;
  for (Probe* p : world.componentsOf<Probe>()) {
    seen.push_back(p->label);
    if (p->label == "p1") {
      // probes[2] is dangling from here on and must not be used again.
      world.destroyImmediate(probes[2]->node());  // later in the walk: skipped
      for (int i = 0; i < 64; ++i) addProbe(world, "new");  // enough to regrow any list
      EXPECT_EQ(world.findComponent<Probe>(), probes[0]) << "a nested query during the walk";
      // Eight probes less the destroyed one. The 64 new ones stay hidden even from a fresh query
      // while the outer walk is running, and appear once it ends: 7 + 64 = 71.
      EXPECT_EQ(labels<Probe>(world).size(), 7u) << "made during the walk: not yet listed";
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"p0", "p1", "p3", "p4", "p5", "p6", "p7"}));
  EXPECT_EQ(labels<Probe>(world).size(), 7u + 64u);
  EXPECT_EQ(world.componentsOf<Probe>().toVector().back()->label, "new");
}

TEST_F(ComponentListTest, FindComponentTakesTheFirstOnAnActiveNode) {
  Node& hidden = world.createNode("hidden");
  addProbe(world, "under hidden", &hidden);
  Probe& shown = addProbe(world, "shown");
  // Switching off the parent is enough: its child's probe was created first but is passed over.
  hidden.setActive(false);
  EXPECT_EQ(world.findComponent<Probe>(), &shown);
  hidden.setActive(true);
  EXPECT_EQ(world.findComponent<Probe>()->label, "under hidden");
  // Plain probes exist, but they don't answer a query for the derived type.
  EXPECT_EQ(world.findComponent<LoudProbe>(), nullptr);
}

}  // namespace
}  // namespace fw::test
