/*
 * Pins down when component callbacks run relative to world steps, by comparing the journal the
 * probes write with an exact list. An entry is the label and callback, followed for starts and
 * updates by the frame number, with the first step being frame 1. Two small helper components
 * create or destroy nodes from inside callbacks, where order matters most. Weak references show
 * whether an object is still alive without touching it.
 */
#include <gtest/gtest.h>

#include "probe.h"

namespace fw::test {
namespace {

using Journal = std::vector<std::string>;

class LifecycleTest : public testing::Test {
 protected:
  void SetUp() override {
    journal().clear();
    // A fixed frame time makes timed destruction depend on the number of steps, not on real time.
    world.clock().setFixedFrameTime(1.0 / 60.0);
  }
  World world;
};

// Makes a new probe from inside another component's per-frame step.
class Spawner : public Component {
  FW_COMPONENT(Spawner)
 public:
  void update() override {
    // Without the flag, each update would create another probe and the journal would keep growing.
    if (done_) return;
    done_ = true;
    Node& n = world().createNode("late");
    n.add<Probe>().label = "late";
  }

 private:
  bool done_ = false;
};
void Spawner::reflect(TypeBuilder<Spawner>& t) { t.base<Component>(); }

// Destroys every "Exp" node when it goes, as an item's clean-up does.
class Sweeper : public Component {
  FW_COMPONENT(Sweeper)
 public:
  void onDestroy() override {
    // Runs while the world is already destroying something, so these requests are added to work in
    // progress.
    for (Node* n : world().findAllByTag("Exp")) world().destroy(*n);
  }
};
void Sweeper::reflect(TypeBuilder<Sweeper>& t) { t.base<Component>(); }

TEST_F(LifecycleTest, CreationFirstFrameAndSteps) {
  Node& n = world.createNode("a");
  Probe& p = n.add<Probe>();
  EXPECT_EQ(journal(), Journal{"probe.create"});
  world.step();
  world.step();
  // Start comes once, in the same frame as the first update and ahead of it; creation is logged
  // before any step.
  EXPECT_EQ(journal(), (Journal{"probe.create", "probe.start@1", "probe.update@1", "probe.update@2"}));
  (void)p;
}

TEST_F(LifecycleTest, ComponentMadeDuringAFrameStartsInTheNext) {
  world.createNode("spawner").add<Spawner>();
  world.step();
  world.step();
  // "late" was created during frame 1's steps (its label is set after onCreate ran).
  EXPECT_EQ(journal(), (Journal{"probe.create", "late.start@2", "late.update@2"}));
}

TEST_F(LifecycleTest, InactiveNodesAndDisabledComponentsGetNoSteps) {
  Node& parent = world.createNode("p");
  Node& child = world.createNode("c", &parent);
  Probe& p = child.add<Probe>();
  parent.setActive(false);
  world.step();
  EXPECT_EQ(journal(), Journal{"probe.create"});
  parent.setActive(true);
  p.setEnabled(false);
  world.step();
  EXPECT_EQ(journal(), Journal{"probe.create"});
  p.setEnabled(true);
  world.step();
  // The start waits for the first frame in which the node is active and the component enabled. The
  // frame counter ran on through the two idle steps, hence 3.
  EXPECT_EQ(journal(), (Journal{"probe.create", "probe.start@3", "probe.update@3"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheSubtree) {
  Node& a = world.createNode("a");
  Node& b = world.createNode("b", &a);
  a.add<Probe>().label = "a";
  Probe& pb = b.add<Probe>();
  pb.label = "b";
  Ref<Probe> ref(&pb);
  Ref<Node> nodeRef(&b);
  world.step();
  journal().clear();
  world.destroy(a);
  EXPECT_TRUE(ref);  // still there until the frame ends
  world.step();
  // The destroy was requested before this step, yet both probes still update in it. The parent's
  // onDestroy comes before the child's.
  EXPECT_EQ(journal(), (Journal{"a.update@2", "b.update@2", "a.destroy", "b.destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(nodeRef);
  EXPECT_EQ(world.findByName("a"), nullptr);
  EXPECT_TRUE(world.roots().empty());
}

TEST_F(LifecycleTest, ImmediateDestroyAndTimedDestroy) {
  Node& a = world.createNode("a");
  Node& b = world.createNode("b");
  Ref<Node> ra(&a), rb(&b);
  world.destroyImmediate(a);
  EXPECT_FALSE(ra);
  // At 1/60 s a frame, two steps reach about 0.033 s and the third reaches 0.05 s.
  world.destroyAfter(b, 0.05);
  world.step();
  world.step();
  EXPECT_TRUE(rb);
  world.step();  // t = 0.05
  EXPECT_FALSE(rb);
}

TEST_F(LifecycleTest, DestroyingDuringDestructionRunsInTheSameFrame) {
  Node& leftover = world.createNode("spark");
  leftover.setTag("Exp");
  Ref<Node> r(&leftover);
  Node& item = world.createNode("item");
  item.add<Sweeper>();
  world.destroy(item);
  // One step has to be enough: item goes at its end, its Sweeper then asks for the tagged node,
  // and that request must be handled before the step returns.
  world.step();
  EXPECT_FALSE(r);
}

}  // namespace
}  // namespace fw::test
