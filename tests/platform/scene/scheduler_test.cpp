/*
 * Steps a world with a fixed frame time and checks on which frame delayed calls, sequences and
 * timed destruction take effect. The expected frame is the first whose game time reaches the start
 * time plus the delay. Probes write their steps and pings to the shared journal, which is cleared
 * once the setup frames have run wherever the exact contents matter.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "probe.h"

namespace fw::test {
namespace {

using Journal = std::vector<std::string>;

class SchedulerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The journal is static, so lines from an earlier test would otherwise still be there.
    journal().clear();
    world.clock().setFixedFrameTime(0.1);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step();
  }
  World world;
};

TEST_F(SchedulerTest, DelayedCallRunsOnTheFirstFrameItIsDue) {
  Probe& p = world.createNode("a").add<Probe>();
  steps(1);  // t = 0.1
  journal().clear();
  p.invoke("Ping", 0.3);  // due at 0.4, frame 4
  steps(4);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "probe.ping@4"), 1);
  EXPECT_EQ(world.scheduler().pendingCalls(), 0u);
}

TEST_F(SchedulerTest, DueCallsRunAfterStepsInDueThenSchedulingOrder) {
  Node& n = world.createNode("a");
  Probe& a = n.add<Probe>();
  a.label = "a";
  Probe& b = world.createNode("b").add<Probe>();
  b.label = "b";
  steps(1);
  journal().clear();
  // Time is 0.1 here, so the calls fall due at 0.3, 0.2 and 0.3. The two at 0.3 run b first
  // because b was scheduled first, although a's node is older and updates first.
  b.invoke("Ping", 0.2);
  a.invoke("Ping", 0.1);
  a.invoke("Ping", 0.2);
  steps(2);
  EXPECT_EQ(journal(), (Journal{"a.update@2", "b.update@2", "a.ping@2", "a.update@3", "b.update@3", "b.ping@3",
                                "a.ping@3"}));
}

TEST_F(SchedulerTest, DestroyingTheNodeCancelsItsCallsAndSequences) {
  Probe& p = world.createNode("a").add<Probe>();
  p.invoke("Ping", 0.2);
  bool resumed = false;
  // The flag is a parameter, not a capture: the temporary lambda dies at the end of this
  // statement, while the suspended coroutine would still need its captures.
  p.startSequence("s", [](bool& flag) -> Sequence {
    co_await seconds(0.2);
    flag = true;
  }(resumed));
  world.destroy(p.node());
  steps(5);
  EXPECT_FALSE(resumed);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "probe.ping@3"), 0);
  EXPECT_EQ(world.scheduler().pendingCalls(), 0u);
  EXPECT_EQ(world.scheduler().runningSequences(), 0u);
}

TEST_F(SchedulerTest, SequencesRunToTheirFirstWaitAtOnceThenWaitSecondsAndFrames) {
  Probe& p = world.createNode("a").add<Probe>();
  steps(1);  // frame 1, t = 0.1
  std::vector<uint64_t> frames;
  auto seq = [](World& w, std::vector<uint64_t>& out) -> Sequence {
    out.push_back(w.clock().frameCount());
    co_await seconds(0.25);
    out.push_back(w.clock().frameCount());
    co_await nextFrame();
    out.push_back(w.clock().frameCount());
    co_await nextFrame();
    out.push_back(w.clock().frameCount());
  };
  p.startSequence("s", seq(world, frames));
  EXPECT_EQ(frames, (std::vector<uint64_t>{1}));
  steps(6);
  // 0.1 + 0.25 = 0.35: first frame at or after it is frame 4 (t = 0.4).
  EXPECT_EQ(frames, (std::vector<uint64_t>{1, 4, 5, 6}));
  EXPECT_EQ(world.scheduler().runningSequences(), 0u);
}

TEST_F(SchedulerTest, WaitOfExactFrameMultipleDoesNotSlip) {
  world.clock().setFixedFrameTime(1.0 / 60.0);
  Probe& p = world.createNode("a").add<Probe>();
  steps(1);
  // Due at 1/60 + 1, which is frame 61. Sixtieths are not exact in a double, so a comparison
  // without tolerance could slip to frame 62 and leave an update as the last line.
  p.invoke("Ping", 1.0);
  journal().clear();
  steps(60);
  EXPECT_EQ(journal().back(), "probe.ping@61");
}

TEST_F(SchedulerTest, CallByNameWithArgument) {
  Probe& p = world.createNode("a").add<Probe>();
  EXPECT_TRUE(p.call("Add", 3));
  // The float is truncated to fit the int parameter: 3 + 2 = 5, where rounding would give 6.
  EXPECT_TRUE(p.call("Add", 2.9f));
  EXPECT_EQ(p.count, 5);
  EXPECT_FALSE(p.call("NoSuchMethod"));
}

}  // namespace
}  // namespace fw::test

namespace fw::test {
namespace {

// Delayed calls, sequences and destruction timers wait in game time: four times the frames at
// a quarter speed, none at all while paused, while real time goes on.
TEST_F(SchedulerTest, WaitsFollowTheTimeScale) {
  struct Case {
    double scale;
    int framesUntilDue;  // -1: never within the run
  };
  // At scale 0.25 a frame adds 0.025, and 0.35 / 0.025 = 14 frames. A NaN scale behaves like
  // normal speed, and at 100 the first frame is already past the due time.
  const Case cases[] = {{1.0, 4}, {0.25, 14}, {0.0, -1}, {std::nan(""), 4}, {100.0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    World w;
    w.clock().setFixedFrameTime(0.1);
    w.clock().setTimeScale(c.scale);
    journal().clear();
    Probe& p = w.createNode("a").add<Probe>();
    p.invoke("Ping", 0.35);
    Node& doomed = w.createNode("doomed");
    w.destroyAfter(doomed, 0.35);
    int due = -1;
    for (int frame = 1; frame <= 40 && due < 0; ++frame) {
      w.step();
      if (std::count(journal().begin(), journal().end(), "probe.ping@" + std::to_string(frame))) due = frame;
    }
    EXPECT_EQ(due, c.framesUntilDue);
    // The loop stops on the frame the ping ran, so this also shows that the timed destruction is
    // complete by the end of that same frame.
    EXPECT_EQ(w.findByName("doomed") == nullptr, c.framesUntilDue >= 0);
    EXPECT_NEAR(w.clock().unscaledTime(), 0.1 * double(w.clock().frameCount()), 1e-9);
  }
}

}  // namespace
}  // namespace fw::test
