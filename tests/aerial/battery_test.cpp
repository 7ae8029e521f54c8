/*
 * Drives a battery and its shells frame by frame and checks firing order, pauses, burst choice,
 * flight, sounds and clean-up. batteryTemplate builds a small item from templates; a test adjusts
 * the template's fields, places a clone and runs one frame, since the parts are linked in that
 * frame. It then either fires the whole salvo or hangs a single shell under the item with
 * spawnShell. Results are read from the clone's fields and child nodes and from the recorded
 * trace, whose entries carry the frame or time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "aerial/bs.h"
#include "aerial/ping_pong.h"
#include "aerial/snarad.h"
#include "aerial/snarad_grad.h"
#include "aerial_fixture.h"
#include "shell/pyrotechnics.h"

namespace fw::test {
namespace {

// Item { Pyrotechnics, bs } ├─ Svet { PointLight } ├─ Fitil { SoundSource } └─ ZaradAudio { SoundSource }
// Shell { snarad, trail } bursting into one of `tags.size()` burst templates "Burst<i>".
class BatteryTest : public AerialFixture {
 protected:
  // Also points shellTmpl and shell at the new shell template, so a second call leaves them on the
  // latest one. Fields have to be changed before the clone is made, as a clone keeps the values it
  // was copied with.
  bs& batteryTemplate(const std::vector<std::string>& tags = {"Untagged", "Untagged"}) {
    World& w = game.world;
    Node& root = w.createTemplateNode("Cake");
    root.add<Pyrotechnics>();
    bs& b = root.add<bs>();
    // Svet and Fitil are left unlinked here; FirstFrameTurnsTheBatteryAndFindsItsParts checks that
    // the first frame links them.
    w.createTemplateNode("Svet", &root).add<PointLight>().intensity = 0.0f;
    w.createTemplateNode("Fitil", &root).add<SoundSource>();
    b.ZaradAudio = &w.createTemplateNode("ZaradAudio", &root).add<SoundSource>();
    b.zalp = &emitter("MuzzleFlash");
    shellTmpl = &w.createTemplateNode("Shell");
    shell = &shellTmpl->add<snarad>();
    ParticleEmitter& trail = shellTmpl->add<ParticleEmitter>();
    trail.config.main.startLifetime = MinMaxCurve::constant(0.2f);
    shell->smoke = &emitter("Puff", "Untagged", 2.5f);
    // Parked shells by default: they stay at their tube and never burst on their own.
    shell->LifeTimeMin = shell->LifeTimeMax = 100.0f;
    shell->waitDestr = 1000.0f;
    b.Snarad = shell;
    // The index in the name lets cloneFrame and findChild tell which burst was chosen; the tag
    // decides its report.
    for (size_t i = 0; i < tags.size(); ++i) b.Zaradi.push_back(&emitter("Burst" + std::to_string(i), tags[i]));
    b.ShotSound = clips("shot");
    b.ZaradSound = clips("bang");
    b.TreskSound = clips("crackle");
    b.ShellkSound = clips("far");
    // Equal minimum and maximum make a drawn pause exact, so shots can be checked to the frame.
    b.WaitMin = b.WaitMax = 0.1f;
    b.EndMin = b.EndMax = 0.2f;
    return b;
  }

  // Places the battery, runs its first frame and lights it.
  bs& fire(bs& tmpl) {
    Node& item = place(tmpl.node());
    game.steps(1);
    bs& b = *item.get<bs>();
    b.Boom();
    return b;
  }

  static std::vector<snarad*> shellsOf(const bs& b) {
    std::vector<snarad*> out;
    // Children are read in sibling order, which the tests take as firing order. The light, sound,
    // flash and burst nodes carry no snarad and are skipped; a destroyed shell would be missing,
    // hence the parked defaults.
    for (size_t i = 0; i < b.node().childCount(); ++i)
      if (snarad* s = b.node().child(i)->get<snarad>()) out.push_back(s);
    return out;
  }

  // A shell spawned by hand under a battery whose burst index is already `index`.
  snarad& spawnShell(bs& item, int index) {
    // The index is set before the clone exists, because the shell takes its burst number from its
    // parent.
    item.snaradcount = index;
    return *game.world.instantiateUnder(*shellTmpl, &item.node()).get<snarad>();
  }

  // The frame in which a clone of `name` first appeared, or 0.
  uint64_t cloneFrame(const std::string& name) const {
    for (const auto& e : trace.of("clone"))
      if (e["name"] == name) return e["frame"].get<uint64_t>();
    return 0;
  }

  Node* shellTmpl = nullptr;
  snarad* shell = nullptr;
};

// The sizes count steps, not tubes: an xSize of 4 gives five tubes in a row.
struct TubeCase {
  const char* name;
  float startX;
  int xSize;
  std::vector<glm::vec2> firstTubes;  // (x, z) of the first shots, in firing order
};

class SerpentineTest : public BatteryTest, public testing::WithParamInterface<TubeCase> {};

TEST_P(SerpentineTest, ShellsLeaveTheTubesRowByRowInAlternatingDirections) {
  const TubeCase& c = GetParam();
  bs& tmpl = batteryTemplate();
  tmpl.start_x = c.startX;
  tmpl.x_size = c.xSize;
  tmpl.y = 0.12f;
  bs& b = fire(tmpl);
  game.steps(framesFor(20.0));
  const std::vector<snarad*> shells = shellsOf(b);
  // z_size keeps its default, which makes five rows: (4 + 1) × 5 = 25 shells, or (2 + 1) × 5 = 15
  // for the narrow grid.
  ASSERT_EQ(int(shells.size()), (c.xSize + 1) * 5);
  for (size_t k = 0; k < c.firstTubes.size(); ++k) {
    const glm::vec3 p = shells[k]->node().localPosition();
    EXPECT_NEAR(p.x, c.firstTubes[k].x, 1e-5f) << "shot " << k;
    EXPECT_NEAR(p.y, 0.12f, 1e-6f) << "shot " << k;
    EXPECT_NEAR(p.z, c.firstTubes[k].y, 1e-5f) << "shot " << k;
  }
  // The muzzle flash stands at the last tube fired.
  EXPECT_LT(glm::distance(b.ShotNew->node().localPosition(), shells.back()->node().localPosition()), 1e-4f);
}

// Tubes stand 0.3 apart. In the first case half a row is 0.3 × 4 / 2 = 0.6, equal to startX, so
// both directions use the same x values. In the second it is 0.3 against a startX of 0.2, so a row
// of -0.2, 0.1, 0.4 is followed by 0.2, -0.1, -0.4.
INSTANTIATE_TEST_SUITE_P(
    Grids, SerpentineTest,
    testing::Values(
        // The default 5 x 5 grid: -0.6 to 0.6 at z = -0.6, back at z = -0.3, ..., the fifth row at 0.6.
        TubeCase{"Default", 0.6f, 4,
                 {{-0.6f, -0.6f}, {-0.3f, -0.6f}, {0.0f, -0.6f}, {0.3f, -0.6f}, {0.6f, -0.6f},
                  {0.6f, -0.3f}, {0.3f, -0.3f}, {0.0f, -0.3f}, {-0.3f, -0.3f}, {-0.6f, -0.3f},
                  {-0.6f, 0.0f}, {-0.3f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.0f}, {0.6f, 0.0f},
                  {0.6f, 0.3f}, {0.3f, 0.3f}, {0.0f, 0.3f}, {-0.3f, 0.3f}, {-0.6f, 0.3f},
                  {-0.6f, 0.6f}, {-0.3f, 0.6f}, {0.0f, 0.6f}, {0.3f, 0.6f}, {0.6f, 0.6f}}},
        // A half width that is not step × x_size / 2: each row is the mirror of the last.
        TubeCase{"Mirrored", 0.2f, 2,
                 {{-0.2f, -0.6f}, {0.1f, -0.6f}, {0.4f, -0.6f}, {0.2f, -0.3f}, {-0.1f, -0.3f}, {-0.4f, -0.3f},
                  {-0.2f, 0.0f}}}),
    [](const testing::TestParamInfo<TubeCase>& i) { return std::string(i.param.name); });

struct BurstCase {
  const char* name;
  int bursts;
  bool endPart;
  std::vector<int> indices;  // burst index of each of the nine shots of a 3 x 3 grid
};

class BurstOrderTest : public BatteryTest, public testing::WithParamInterface<BurstCase> {};

TEST_P(BurstOrderTest, EachShellTakesTheBurstTheBatteryChoseForIt) {
  const BurstCase& c = GetParam();
  bs& tmpl = batteryTemplate(std::vector<std::string>(size_t(c.bursts), "Untagged"));
  tmpl.x_size = tmpl.z_size = 2;
  tmpl.EndPart = c.endPart;
  bs& b = fire(tmpl);
  game.steps(framesFor(5.0));
  std::vector<int> got;
  for (snarad* s : shellsOf(b)) got.push_back(s->zaradcount);
  EXPECT_EQ(got, c.indices);
}

// The last list entry is kept for the finale: with four entries the turn runs 0, 1, 2 and starts
// over, and with EndPart the last three shots take 3. Two entries leave just 0 for the turn, and a
// single entry is used throughout.
INSTANTIATE_TEST_SUITE_P(Lists, BurstOrderTest,
                         testing::Values(BurstCase{"FourInTurnSkipTheLast", 4, false, {0, 1, 2, 0, 1, 2, 0, 1, 2}},
                                         // The cycle goes on across rows; the last row takes the finale.
                                         BurstCase{"FourWithFinale", 4, true, {0, 1, 2, 0, 1, 2, 3, 3, 3}},
                                         BurstCase{"TwoInTurn", 2, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
                                         BurstCase{"TwoWithFinale", 2, true, {0, 0, 0, 0, 0, 0, 1, 1, 1}},
                                         BurstCase{"OneOnly", 1, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}}),
                         [](const testing::TestParamInfo<BurstCase>& i) { return std::string(i.param.name); });

TEST_F(BatteryTest, RandomBurstsNeverDrawTheLastEntryExceptForTheFinale) {
  for (bool endPart : {false, true}) {
    bs& tmpl = batteryTemplate({"Untagged", "Untagged", "Untagged", "Untagged"});
    tmpl.RandomZalp = true;
    tmpl.EndPart = endPart;
    bs& b = fire(tmpl);
    game.steps(framesFor(8.0));
    const std::vector<snarad*> shells = shellsOf(b);
    ASSERT_EQ(shells.size(), 25u);
    std::set<int> seen;
    for (size_t k = 0; k < shells.size(); ++k) {
      const bool lastRow = k >= 20;
      if (endPart && lastRow) {
        EXPECT_EQ(shells[k]->zaradcount, 3) << "shot " << k;
      } else {
        EXPECT_GE(shells[k]->zaradcount, 0);
        EXPECT_LE(shells[k]->zaradcount, 2);
        seen.insert(shells[k]->zaradcount);
      }
    }
    EXPECT_EQ(seen.size(), 3u) << "20 draws over three entries";
  }
}

struct PauseCase {
  const char* name;
  bool end;
  std::vector<double> intervals;  // seconds between the six shots of a 2 x 3 grid
  double tail;                    // from the last shot to the end of the salvo
};

class EndPauseTest : public BatteryTest, public testing::WithParamInterface<PauseCase> {};

// With a shot pause of 0.5 and an end pause of 0.1, a fast finale waits 0.5 after the first four
// shots and 0.1 after the two of the last row. Otherwise a row's second shot is followed by 0.5 +
// 0.1 = 0.6, and the last 0.6 is the tail.
TEST_P(EndPauseTest, ShotsFollowTheShotPausesTheRowPausesAndTheEndPauses) {
  const PauseCase& c = GetParam();
  bs& tmpl = batteryTemplate();
  tmpl.x_size = 1;
  tmpl.z_size = 2;
  tmpl.WaitMin = tmpl.WaitMax = 0.5f;
  tmpl.EndMin = tmpl.EndMax = 0.1f;
  tmpl.End = c.end;
  fire(tmpl);
  const uint64_t boomFrame = game.frame();
  std::vector<uint64_t> shotFrames;
  // Stops in the frame where the salvo's sequence ends, which gives the tail. The six-second limit
  // makes a salvo that does not end fail instead of hang; the slower case takes 3 × 0.5 + 3 × 0.6
  // = 3.3 seconds.
  for (int f = 0; f < framesFor(6.0) && game.world.scheduler().runningSequences() > 0; ++f) game.steps(1);
  const uint64_t endFrame = game.frame();
  for (const auto& e : sounds("shot")) shotFrames.push_back(e["frame"].get<uint64_t>());
  ASSERT_EQ(shotFrames.size(), 6u);
  EXPECT_EQ(shotFrames[0], boomFrame) << "the first shot leaves before Boom returns";
  for (size_t k = 0; k < c.intervals.size(); ++k)
    EXPECT_EQ(int(shotFrames[k + 1] - shotFrames[k]), framesFor(c.intervals[k])) << "interval " << k;
  EXPECT_EQ(int(endFrame - shotFrames.back()), framesFor(c.tail));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndPauseTest,
    testing::Values(
        // Rows follow each other at once; the last row's shots use the end pause.
        PauseCase{"FastFinale", true, {0.5, 0.5, 0.5, 0.5, 0.1}, 0.1},
        // Every row, the last one too, is followed by an end pause.
        PauseCase{"RowPauses", false, {0.5, 0.6, 0.5, 0.6, 0.5}, 0.6}),
    [](const testing::TestParamInfo<PauseCase>& i) { return std::string(i.param.name); });

TEST_F(BatteryTest, TheShellCountComesFromTheGridAndTheLastShellIsMarked) {
  bs& tmpl = batteryTemplate();
  tmpl.x_size = 2;
  tmpl.z_size = 3;
  // This count does not fit the grid: the first frame has to replace it with (2 + 1) × (3 + 1) =
  // 12, and the mark then belongs on shell 11, counted from 0.
  tmpl.SnaradsNumber = 7;
  Node& item = place(tmpl.node());
  game.steps(1);
  bs& b = *item.get<bs>();
  EXPECT_EQ(b.SnaradsNumber, 12);
  b.Boom();
  game.steps(framesFor(5.0));
  const std::vector<snarad*> shells = shellsOf(b);
  ASSERT_EQ(shells.size(), 12u);
  for (size_t k = 0; k < shells.size(); ++k) EXPECT_EQ(shells[k]->LastSnarad, k == 11) << "shell " << k;
}

TEST_F(BatteryTest, FirstFrameTurnsTheBatteryAndFindsItsParts) {
  bs& tmpl = batteryTemplate();
  Node& item = place(tmpl.node());
  game.steps(1);
  bs& b = *item.get<bs>();
  const glm::vec3 e = item.localEulerAngles();
  EXPECT_NEAR(signedAngle(e.x), 0.0f, 1e-3f);
  EXPECT_NEAR(signedAngle(e.z), 0.0f, 1e-3f);
  // The turn stays within 30 degrees either way; signedAngle first maps an angle such as 350 to
  // -10.
  EXPECT_LE(std::abs(signedAngle(e.y)), 30.0f + 1e-3f);
  EXPECT_EQ(b.Svet.get(), item.find("Svet")->get<PointLight>());
  EXPECT_EQ(b.ShotAudio.get(), item.find("Fitil")->get<SoundSource>());
  ASSERT_TRUE(b.ShotNew);
  EXPECT_EQ(b.ShotNew->node().parent(), &item);
  EXPECT_TRUE(shellsOf(b).empty()) << "nothing fires before Boom";
}

// One row of two tubes, one second apart. The light starts at 2 and fades by 4 a second: 2 - 4 ×
// 0.25 = 1 after 15 frames, and 45 frames in it would be -1 but is held at 0. Fifteen more frames
// complete the second, and the next shot sets it back to 2.
TEST_F(BatteryTest, BoomSetsTheLaunchSoundAndFlashesTheLightAtEveryShot) {
  bs& tmpl = batteryTemplate();
  tmpl.x_size = 1;
  tmpl.z_size = 0;
  tmpl.WaitMin = tmpl.WaitMax = 1.0f;
  tmpl.SvetInt = 2.0f;
  tmpl.SvetZat = 4.0f;
  bs& b = fire(tmpl);
  const SoundSource& audio = *b.ShotAudio;
  EXPECT_FLOAT_EQ(audio.spatialBlend, 0.75f);
  EXPECT_FLOAT_EQ(audio.minDistance, 20.0f);
  EXPECT_FLOAT_EQ(audio.maxDistance, 250.0f);
  EXPECT_EQ(sounds("shot").size(), 1u);
  EXPECT_EQ(sounds("shot")[0]["path"], "Cake/Fitil");
  EXPECT_FLOAT_EQ(b.Svet->intensity, 2.0f);
  game.steps(15);  // a quarter second at 4 per second
  EXPECT_NEAR(b.Svet->intensity, 1.0f, 1e-4f);
  game.steps(30);  // reaches 0 and stays there
  EXPECT_EQ(b.Svet->intensity, 0.0f);
  game.steps(15);  // the second shot, one second after the first
  EXPECT_FLOAT_EQ(b.Svet->intensity, 2.0f);
  EXPECT_EQ(sounds("shot").size(), 2u);
  EXPECT_EQ(trace.of("emitter_play", "path", "Cake/MuzzleFlash").size(), 2u);
}

struct FlightCase {
  const char* name;
  bool grad;
  float lifeTimeMinus;
  int index;
  float drawn;   // the flight time drawn (LifeTimeMin = LifeTimeMax)
  int updates;   // per-frame steps up to and including the burst, the first frame's step counted
  bool survives;
};

class ShellFlightTest : public BatteryTest, public testing::WithParamInterface<FlightCase> {};

TEST_P(ShellFlightTest, TheFlightTimeIsShortenedByTheBurstIndexInNormalModeOnly) {
  const FlightCase& c = GetParam();
  bs& tmpl = batteryTemplate({"Untagged", "Untagged", "Untagged", "Untagged"});
  shell->Grad = c.grad;
  shell->LifeTimeMinus = c.lifeTimeMinus;
  shell->LifeTimeMin = shell->LifeTimeMax = c.drawn;
  // This time runs from the launch, not the burst. 1.5 seconds outlasts the longest flight of 1.01
  // and still ends within the three-second run, so c.survives can be checked.
  shell->waitDestr = 1.5f;
  Node& item = place(tmpl.node());
  game.steps(1);
  snarad& s = spawnShell(*item.get<bs>(), c.index);
  const uint64_t spawned = game.frame();
  // The Ref turns empty when the node is destroyed, whereas s itself may not be used after the
  // long run.
  Ref<Node> shellNode = &s.node();
  game.steps(framesFor(3.0));
  EXPECT_EQ(int(cloneFrame("Burst" + std::to_string(c.index)) - spawned), c.updates);
  EXPECT_EQ(bool(shellNode), c.survives);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ShellFlightTest,
    testing::Values(FlightCase{"NormalShortened", false, 0.2f, 3, 1.01f, 25, false},  // 0.41 s left
                    FlightCase{"NormalBurstsAtTheTube", false, 0.2f, 3, 0.5f, 1, false},
                    FlightCase{"NormalFull", false, 0.0f, 3, 1.01f, 61, false},
                    // Wobble mode flies its full time and its node stays after the burst.
                    FlightCase{"WobbleIgnoresMinus", true, 1.0f, 3, 1.01f, 61, true}),
    [](const testing::TestParamInfo<FlightCase>& i) { return std::string(i.param.name); });

// The node goes at 0.5 seconds, before the burst due at 1.0, and cloneFrame returns 0 because no
// Burst0 was cloned.
TEST_F(BatteryTest, ANormalShellDestroyedInFlightNeverBursts) {
  bs& tmpl = batteryTemplate();
  shell->LifeTimeMin = shell->LifeTimeMax = 1.0f;
  shell->waitDestr = 0.5f;
  Node& item = place(tmpl.node());
  game.steps(1);
  Ref<Node> s = &spawnShell(*item.get<bs>(), 0).node();
  game.steps(framesFor(2.0));
  EXPECT_FALSE(s);
  EXPECT_EQ(cloneFrame("Burst0"), 0u);
}

TEST_F(BatteryTest, TheBurstAndSmokeAppearWhereTheShellIsAndItsTrailStops) {
  bs& tmpl = batteryTemplate();
  shell->SpeedMin = shell->SpeedMax = 12.0f;
  shell->AngleMin = shell->AngleMax = 20.0f;
  shell->LifeTimeMin = shell->LifeTimeMax = 0.5f;
  // Placed away from the origin, so a local position mistaken for a world one would show.
  Node& item = place(tmpl.node(), {1.0f, 0.0f, 2.0f});
  game.steps(1);
  snarad& s = spawnShell(*item.get<bs>(), 1);
  game.steps(framesFor(0.45));
  EXPECT_FALSE(s.boom);
  game.steps(framesFor(0.1));
  ASSERT_TRUE(s.boom);
  Node* burst = item.findChild("Burst1");
  Node* puff = item.findChild("Puff");
  ASSERT_NE(burst, nullptr);
  ASSERT_NE(puff, nullptr);
  const glm::vec3 at = s.node().position();
  EXPECT_GT(at.y, 3.0f);
  EXPECT_LT(glm::distance(burst->position(), at), 1e-4f);
  EXPECT_LT(glm::distance(puff->position(), at), 1e-4f);
  // The burst stands unrotated although the shell has been turning. The absolute value is needed
  // because q and -q are the same rotation.
  EXPECT_LT(std::abs(std::abs(glm::dot(burst->rotation(), glm::quat(1, 0, 0, 0))) - 1.0f), 1e-5f);
  EXPECT_TRUE(burst->get<ParticleEmitter>()->isPlaying());
  EXPECT_TRUE(puff->get<ParticleEmitter>()->isPlaying());
  EXPECT_FALSE(s.get<ParticleEmitter>()->system().isEmitting());
  // After the burst the shell no longer moves.
  game.steps(10);
  EXPECT_EQ(s.node().position(), at);
}

struct ReportCase {
  const char* tag;
  std::vector<std::string> clipsAtOnce;
  bool secondReport;
};

class ReportTest : public BatteryTest, public testing::WithParamInterface<ReportCase> {};

TEST_P(ReportTest, TheBurstTagPicksTheReport) {
  const ReportCase& c = GetParam();
  bs& tmpl = batteryTemplate({c.tag, "Untagged"});
  tmpl.ShellWait = 0.75f;
  // A flight time of 0 bursts in the first update. Boom is not called, so the trace holds the
  // burst's sounds and no launch shot.
  shell->LifeTimeMin = shell->LifeTimeMax = 0.0f;
  Node& item = place(tmpl.node());
  game.steps(1);
  spawnShell(*item.get<bs>(), 0);
  game.steps(1);  // bursts at once
  std::vector<std::string> got;
  for (const auto& e : trace.of("sound")) {
    EXPECT_EQ(e["path"], "Cake/ZaradAudio");
    got.push_back(e["clip"]);
  }
  EXPECT_EQ(got, c.clipsAtOnce);
  // 0.75 seconds is 45 frames: the first 44 must stay silent and the 45th brings the second
  // report.
  game.steps(framesFor(0.75) - 1);
  EXPECT_TRUE(sounds("far").empty());
  game.steps(1);
  EXPECT_EQ(sounds("far").size(), c.secondReport ? 1u : 0u);
  game.steps(framesFor(2.0));
  EXPECT_EQ(sounds("far").size(), c.secondReport ? 1u : 0u);
}

// Tresk swaps the report for the crackle, Shell adds a later one to it, Exp is silent and Untagged
// gets the plain one.
INSTANTIATE_TEST_SUITE_P(Tags, ReportTest,
                         testing::Values(ReportCase{"Untagged", {"bang"}, false}, ReportCase{"Tresk", {"crackle"}, false},
                                         ReportCase{"Shell", {"bang"}, true}, ReportCase{"Exp", {}, false}),
                         [](const testing::TestParamInfo<ReportCase>& i) { return std::string(i.param.tag); });

struct ShowCase {
  const char* name;
  bool showMode;
  bool last;
  size_t removals;
};

class ShowCleanUpTest : public BatteryTest, public testing::WithParamInterface<ShowCase> {};

TEST_P(ShowCleanUpTest, OnlyTheLastShellInShowModeClearsTheCellAfterItsSmoke) {
  const ShowCase& c = GetParam();
  bs& tmpl = batteryTemplate();
  shell->LifeTimeMin = shell->LifeTimeMax = 0.2f;
  Node& item = place(tmpl.node());
  if (c.showMode) item.get<Pyrotechnics>()->SetShowMode(3);
  game.steps(1);
  snarad& s = spawnShell(*item.get<bs>(), 0);
  // Set by hand, since the shell was not fired as part of a salvo that would mark it.
  s.LastSnarad = c.last;
  // 0.2 seconds is 12 frames; the burst falls in the extra one, so the clock time read below is
  // the burst's own.
  game.steps(framesFor(0.2) + 1);
  ASSERT_TRUE(s.boom);
  const double burstTime = game.world.clock().time();
  game.steps(framesFor(3.0));
  const auto calls = trace.of("call", "method", "ShowPyroDelete");
  ASSERT_EQ(calls.size(), c.removals);
  if (!calls.empty()) {
    // 2.5 seconds is the duration batteryTemplate gives the Puff emitter used as smoke.
    EXPECT_NEAR(calls[0]["t"].get<double>() - burstTime, 2.5, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Cells, ShowCleanUpTest,
                         testing::Values(ShowCase{"LastInShow", true, true, 1}, ShowCase{"OtherInShow", true, false, 0},
                                         ShowCase{"LastOutsideShow", false, true, 0}),
                         [](const testing::TestParamInfo<ShowCase>& i) { return std::string(i.param.name); });

TEST_F(BatteryTest, AStrongDecelerationTurnsTheShellBackBeforeItBursts) {
  bs& tmpl = batteryTemplate();
  shell->SpeedMin = shell->SpeedMax = 10.0f;
  // Speed reaches 0 after 10 / 30 = 1/3 second at a height of 1.67; after a full second the height
  // is 10 - 15 = -5, below the tube.
  shell->Decel = 30.0f;
  shell->LifeTimeMin = shell->LifeTimeMax = 1.0f;
  Node& item = place(tmpl.node());
  game.steps(1);
  snarad& s = spawnShell(*item.get<bs>(), 0);
  float highest = 0.0f;
  while (!s.boom) {
    game.steps(1);
    highest = std::max(highest, s.node().position().y);
  }
  // Up for a third of a second (1.67 units), then back down below the tube.
  EXPECT_NEAR(highest, 10.0f / 3.0f - 0.5f * 30.0f / 9.0f, 0.1f);
  EXPECT_LT(s.node().position().y, 0.0f);
}

TEST_F(BatteryTest, NormalShellsTurnAtConstantRatesAndWobblingShellsSwingInStep) {
  bs& tmpl = batteryTemplate();
  shell->AngleMin = 10.0f;
  shell->AngleMax = 40.0f;
  Node& item = place(tmpl.node());
  game.steps(1);
  snarad& normal = spawnShell(*item.get<bs>(), 0);
  // Changes the template, so the two shells cloned after this line wobble while the first one
  // keeps the value it was copied with.
  shell->Grad = true;
  snarad& wobbleA = spawnShell(*item.get<bs>(), 0);
  snarad& wobbleB = spawnShell(*item.get<bs>(), 0);
  game.steps(1);
  EXPECT_GE(normal.AngleX, 10.0f);
  EXPECT_LE(normal.AngleX, 40.0f);
  EXPECT_NE(normal.AngleX, normal.AngleZ) << "two independent draws";
  const float rateX = normal.AngleX, rateZ = normal.AngleZ;
  for (snarad* w : {&wobbleA, &wobbleB}) {
    EXPECT_GE(w->AngleZ, 800.0f);
    EXPECT_LE(w->AngleZ, 1000.0f);
  }
  for (int f = 0; f < 40; ++f) {
    game.steps(1);
    // The swing follows the world clock, not the shell's age, so both shells swing together. When
    // pingPong gives 0.05 and AngleZ is 900, AngleX must be 900 × (0.1 - 0.05) = 45.
    const float p = pingPong(game.world.clock().time(), 0.2f);
    EXPECT_FLOAT_EQ(wobbleA.AngleX, wobbleA.AngleZ * (0.1f - p));
    EXPECT_FLOAT_EQ(wobbleB.AngleX, wobbleB.AngleZ * (0.1f - p));
    EXPECT_GE(wobbleA.AngleX * wobbleB.AngleX, 0.0f) << "same sign at the same moment";
  }
  EXPECT_EQ(normal.AngleX, rateX);
  EXPECT_EQ(normal.AngleZ, rateZ);
}

TEST_F(BatteryTest, AGradShellSlowsAtTenAndAlwaysReportsPlainly) {
  // Burst 0 is tagged Tresk, which gives an ordinary shell the crackle; this shell must still play
  // the plain report, with no later one.
  bs& tmpl = batteryTemplate({"Tresk", "Shell"});
  Node& gradTmpl = game.world.createTemplateNode("GradShell");
  SnaradGrad& g = gradTmpl.add<SnaradGrad>();
  gradTmpl.add<ParticleEmitter>();
  g.smoke = shell->smoke;
  g.SpeedMin = g.SpeedMax = 20.0f;
  g.AngleMin = 5.0f;
  g.AngleMax = 15.0f;
  g.LifeTimeMin = g.LifeTimeMax = 0.5f;
  Node& item = place(tmpl.node());
  game.steps(1);
  item.get<bs>()->snaradcount = 0;
  SnaradGrad& s = *game.world.instantiateUnder(gradTmpl, &item).get<SnaradGrad>();
  game.steps(1);
  EXPECT_EQ(s.ZaradAudio.get(), item.find("ZaradAudio")->get<SoundSource>());
  EXPECT_GE(s.Angle2, 800.0f);
  EXPECT_LE(s.Angle2, 1000.0f);
  // One frame at a deceleration of 10 a second: 20 - 10 / 60 = 19.83.
  EXPECT_NEAR(s.Speed, 20.0f - 10.0f / 60.0f, 1e-4f);
  const glm::vec3 tilt = s.node().localEulerAngles();
  EXPECT_GE(signedAngle(tilt.x), 5.0f - 1e-3f);
  EXPECT_LE(signedAngle(tilt.x), 15.0f + 1e-2f);
  game.steps(framesFor(0.5));
  ASSERT_TRUE(s.boom);
  EXPECT_NE(item.findChild("Burst0"), nullptr);
  EXPECT_EQ(sounds("bang").size(), 1u) << "a plain report, whatever the tag";
  EXPECT_TRUE(sounds("crackle").empty());
  game.steps(framesFor(2.0));
  EXPECT_TRUE(sounds("far").empty());
  EXPECT_TRUE(bool(Ref<Node>(&s.node()))) << "it never destroys itself";
}

}  // namespace
}  // namespace fw::test
