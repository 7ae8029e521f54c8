// What the engine guarantees about who makes and removes live nodes: clones belong to the clone
// owner whose subtree made them, delayed calls name real methods, and live nodes are touched
// only on the main thread.
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/log.h"
#include "probe.h"

namespace fw::test {
namespace {

// An item-like root: clones made while it or anything it owns runs go when it goes.
class Holder : public Component {
  FW_COMPONENT(Holder)
};
inline void Holder::reflect(TypeBuilder<Holder>& t) {
  t.base<Component>();
  t.ownsClones();
}
class DerivedHolder : public Holder {
  FW_COMPONENT(DerivedHolder)
};
inline void DerivedHolder::reflect(TypeBuilder<DerivedHolder>& t) { t.base<Holder>(); }

// Clones its template at the top level when pinged, from a step, a delayed call or a sequence.
class CloneMaker : public Component {
  FW_COMPONENT(CloneMaker)
 public:
  Ref<Node> what;
  Ref<Node> made;
  void Spawn() { made = &world().instantiate(*what, {0, 0, 0}, glm::quat(1, 0, 0, 0)); }
  Sequence Later() {
    co_await seconds(0.05);
    Spawn();
  }
};
inline void CloneMaker::reflect(TypeBuilder<CloneMaker>& t) {
  t.base<Component>();
  t.field("what", &CloneMaker::what);
  t.method("Spawn", &CloneMaker::Spawn);
}

class OwnershipTest : public testing::Test {
 protected:
  OwnershipTest() {
    world.clock().setFixedFrameTime(0.02);
    blast.add<Probe>().label = "blast";
    Node& inner = world.createTemplateNode("Inner", &shell);
    inner.add<CloneMaker>().what = &blast;
    shell.add<CloneMaker>().what = &blast;
  }
  // An owner (or a plain node) with a spawner that makes `what`.
  template <class OwnerType>
  Node& item(const char* name, Node& what) {
    Node& n = world.createNode(name);
    if constexpr (!std::is_same_v<OwnerType, void>) n.add<OwnerType>();
    n.add<CloneMaker>().what = &what;
    return n;
  }
  World world;
  Node& blast = world.createTemplateNode("Blast");
  Node& shell = world.createTemplateNode("Shell");
};

TEST_F(OwnershipTest, ClonesAnOwnerMakesGoWithItHoweverTheyWereMade) {
  struct Case {
    const char* name;
    void (*make)(CloneMaker&);
  };
  const Case cases[] = {
      {"direct call", [](CloneMaker& s) { s.Spawn(); }},
      {"by name", [](CloneMaker& s) { s.call("Spawn"); }},
      {"delayed call", [](CloneMaker& s) { s.invoke("Spawn", 0.05); }},
      {"sequence", [](CloneMaker& s) { s.startSequence("Later", s.Later()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node& owner = item<Holder>("Item", blast);
    CloneMaker& spawner = *owner.get<CloneMaker>();
    world.step();
    {
      // As if from inside the owner's own step.
      World::Acting acting(world, spawner);
      c.make(spawner);
    }
    world.step();
    world.step();
    world.step();
    world.step();
    ASSERT_TRUE(spawner.made) << "nothing was cloned";
    // The maker goes with its node: keep our own reference to what it made.
    Ref<Node> made = spawner.made;
    EXPECT_EQ(made->cloneOwner(), &owner);
    world.destroy(owner);
    world.step();
    EXPECT_FALSE(made);
    EXPECT_TRUE(world.roots().empty());
  }
}

// A shell the item fires makes its own blast and may remove itself first; the blast still
// belongs to the item, and a clone made by a plain node belongs to nobody.
TEST_F(OwnershipTest, OwnershipPassesThroughClonesToTheOwnerAndOnlyToIt) {
  Node& owner = item<DerivedHolder>("Item", shell);
  Node& plain = item<void>("Plain", blast);
  world.step();
  {
    World::Acting acting(world, *owner.get<CloneMaker>());
    owner.get<CloneMaker>()->Spawn();
  }
  {
    World::Acting acting(world, *plain.get<CloneMaker>());
    plain.get<CloneMaker>()->Spawn();
  }
  Node* firedShell = owner.get<CloneMaker>()->made.get();
  ASSERT_NE(firedShell, nullptr);
  Node* plainBlast = plain.get<CloneMaker>()->made.get();
  EXPECT_EQ(plainBlast->cloneOwner(), nullptr);
  // The shell's inner part makes a blast and the shell goes before the item does.
  CloneMaker* innerSpawner = firedShell->find("Inner")->get<CloneMaker>();
  {
    World::Acting acting(world, *innerSpawner);
    innerSpawner->Spawn();
  }
  Ref<Node> shellBlast = innerSpawner->made;
  ASSERT_TRUE(shellBlast);
  EXPECT_EQ(shellBlast->cloneOwner(), &owner);
  world.destroy(*firedShell);
  world.step();
  EXPECT_TRUE(shellBlast) << "a clone outlives the clone that made it";
  world.destroy(owner);
  world.step();
  EXPECT_FALSE(shellBlast);
  ASSERT_EQ(world.roots().size(), 2u);
  EXPECT_EQ(world.roots()[0].get(), &plain);
  EXPECT_EQ(world.roots()[1].get(), plainBlast);
}

// Clones made in a frame's first-frame call and step belong to the owner too.
TEST_F(OwnershipTest, ClonesMadeInStepsBelongToTheOwner) {
  class Stepper : public CloneMaker {
   public:
    void update() override {
      if (!made) Spawn();
    }
  };
  Node& owner = world.createNode("Item");
  owner.add<Holder>();
  CloneMaker& s = static_cast<CloneMaker&>(owner.addComponent(std::make_unique<Stepper>()));
  s.what = &blast;
  world.step();
  world.step();
  ASSERT_TRUE(s.made);
  world.destroyImmediate(owner);
  world.step();
  EXPECT_TRUE(world.roots().empty());
}

TEST(EngineChecks, DelayedCallOfAMissingMethodIsReportedWithTheTypeAndName) {
  std::vector<std::string> errors;
  LogSink previous = setLogSink([&](LogLevel level, const std::string& m) {
    if (level == LogLevel::Error) errors.push_back(m);
  });
  World world;
  Probe& p = world.createNode("n").add<Probe>();
  p.invoke("Pnig", 0.1);
  p.invoke("Ping", 0.1);
  setLogSink(std::move(previous));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Probe has no method 'Pnig'"), std::string::npos) << errors[0];
  EXPECT_EQ(world.scheduler().pendingCalls(), 1u);
}

TEST(EngineChecksDeathTest, LiveNodesAreOnlyMadeAndDestroyedOnTheMainThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  World world;
  Node& live = world.createNode("Live");
  // The template store may be filled from a worker.
  std::thread([&] { world.createTemplateNode("FromWorker"); }).join();
  EXPECT_DEATH(std::thread([&] { world.createNode("Off"); }).join(), "off the main thread: a node is created");
  EXPECT_DEATH(std::thread([&] { world.destroy(live); }).join(), "off the main thread: a node is destroyed");
  EXPECT_DEATH(std::thread([&] { world.instantiateUnder(*world.roots()[0], nullptr); }).join(),
               "off the main thread");
}

}  // namespace
}  // namespace fw::test
