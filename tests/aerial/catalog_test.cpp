/*
 * Runs firework items from the loaded content from lighting to their last effect. A test builds
 * its own AerialContentWorld, asserts that the content loaded, lights one item by id and advances
 * simulated time. It then judges the run mostly from trace records, queried by kind and field. The
 * "event" record of a fuse, on a path such as Spinner/Fitil, is the anchor: launch sounds and
 * emitter plays are compared with its frame. Counts cover the whole run, so the simulated time
 * must outlast the item's last effect. Parameterised suites share one test body between items that
 * behave alike.
 */
#include <gtest/gtest.h>

#include <map>

#include "aerial/bs.h"
#include "aerial/multiply_rim_sv.h"
#include "aerial/rim_sv_big.h"
#include "aerial/rocket.h"
#include "aerial/rocket_l.h"
#include "aerial/yula.h"
#include "aerial_content_world.h"

namespace fw::test {
namespace {

// Clips are grouped by kind so that a test can accept whichever one was played. The cake test also
// adds up its groups, so a new report clip has to be listed here or its totals stop matching.
const std::set<std::string> kBangs{"bang_a", "bang_b", "bang_c", "shell_report"};
const std::set<std::string> kCrackles{"crackle", "crackle_burst"};
const std::set<std::string> kLiftOff{"rocket_whoosh", "whistle_rise"};

// Works only inside a running test, since current_test_info() is null elsewhere. Parameterised
// tests have slashes in both parts of their name, so Cakes/CakeCatalogTest becomes
// Cakes_CakeCatalogTest, which leaves a single flat name for the world.
std::string testName() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string n = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : n)
    if (c == '/') c = '_';
  return n;
}

// A set, so a template listed several times gives one name and its clones are not matched twice.
std::set<std::string> namesOf(const std::vector<Ref<ParticleEmitter>>& templates) {
  std::set<std::string> out;
  for (const auto& t : templates) out.insert(t->node().name());
  return out;
}

// Tags that no clone carries are missing from the map: operator[] then reads them as zero, while
// at() throws.
std::map<std::string, size_t> byTag(const std::vector<nlohmann::json>& clones) {
  std::map<std::string, size_t> out;
  for (const auto& c : clones) ++out[c["tag"].get<std::string>()];
  return out;
}

// Comparing whole frame numbers states "in the same step" exactly, with no tolerance for
// floating-point time.
uint64_t frameOf(const nlohmann::json& e) { return e["frame"].get<uint64_t>(); }

// The expected shell count is written out here rather than read from the template, so a change to
// the content's salvo has to be repeated in this table.
struct CakeRun {
  const char* id;
  int shells;
  double seconds;
};

class CakeCatalogTest : public testing::TestWithParam<CakeRun> {};

TEST_P(CakeCatalogTest, ATapFiresEveryShellAndEveryShellBurstsWithItsReport) {
  const CakeRun& run = GetParam();
  AerialContentWorld cw(testName());
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  const std::string id = run.id;
  // The template, not the lit copy, supplies the burst list and x_size that the checks below use.
  const bs& tmpl = *cw.content.scenes().findTemplate(id)->get<bs>();
  cw.light(id);
  cw.runSeconds(run.seconds);

  const auto events = cw.where("event", "path", {id + "/Fitil"});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(cw.count("sequence", "name", {"Zalp_Event"}), 1u);
  const auto shots = cw.where("sound", "clip", {"launch_thump"});
  ASSERT_EQ(int(shots.size()), run.shells);
  EXPECT_EQ(frameOf(shots[0]), frameOf(events[0])) << "the first shell leaves as the fuse finishes";
  EXPECT_EQ(shots[0]["path"], id + "/Fitil");
  // One launch sound, one shell clone and one muzzle flash per shot: the three counts together
  // show that no shot was skipped or doubled.
  EXPECT_EQ(int(cw.count("clone", "name", {id + "Shell"})), run.shells);
  EXPECT_EQ(int(cw.trace.of("emitter_play", "path", id + "/MuzzleFlash").size()), run.shells);

  // Every shell bursts, and each burst has the report its tag asks for.
  const auto bursts = cw.where("clone", "name", namesOf(tmpl.Zaradi));
  ASSERT_EQ(int(bursts.size()), run.shells);
  // Not const, because the checks below use operator[] to read zero for a tag this cake never
  // drew.
  std::map<std::string, size_t> tags = byTag(bursts);
  const auto reports = cw.where("sound", "path", {id + "/ZaradAudio"});
  size_t bangs = 0, crackles = 0, late = 0;
  for (const auto& r : reports) {
    const std::string clip = r["clip"];
    bangs += kBangs.count(clip);
    crackles += kCrackles.count(clip);
    late += clip == "far_boom";
  }
  // A burst tagged Shell counts twice, once for its bang and once for the far_boom that follows.
  // With 10 Untagged, 4 Shell and 2 Tresk bursts there are 14 bangs, 2 crackles and 4 late booms,
  // 20 reports in all.
  EXPECT_EQ(bangs, tags["Untagged"] + tags["Shell"]);
  EXPECT_EQ(crackles, tags["Tresk"]);
  EXPECT_EQ(late, tags["Shell"]);
  // Catches a clip outside the known groups, which would raise reports.size() without raising any
  // of the three counters.
  EXPECT_EQ(bangs + crackles + late, reports.size());
  // The last row keeps the finale, the last burst of the list.
  const std::string finale = tmpl.Zaradi.back()->node().name();
  // Counted by name, so the finale must not share its name with another burst in the list. An
  // x_size of 4 would call for five finale clones.
  EXPECT_EQ(int(cw.count("clone", "name", {finale})), tmpl.x_size + 1);
  EXPECT_EQ(cw.world.scheduler().runningSequences(), 0u) << "the salvo and every second report are over";
}

// The id becomes the test's name suffix, so it must be unique within the suite and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cakes, CakeCatalogTest,
                         testing::Values(CakeRun{"CakeFinale", 25, 30.0}, CakeRun{"CakeRandom", 16, 30.0},
                                         CakeRun{"CakeWobble", 16, 30.0}, CakeRun{"CakeThunder", 16, 30.0}),
                         [](const testing::TestParamInfo<CakeRun>& i) { return std::string(i.param.id); });

// Guards the mix itself: the shared cake test would also pass if no burst were tagged Tresk or
// Shell, as both sides of its sums would be zero.
TEST(CakeCatalog, TheThunderCakeMixesCracklesWithLateSecondReports) {
  AerialContentWorld cw(testName());
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  cw.light("CakeThunder");
  cw.runSeconds(30.0);
  const auto bursts = byTag(cw.trace.of("clone"));
  EXPECT_GT(bursts.at("Tresk"), 0u);
  EXPECT_GT(bursts.at("Shell"), 0u);
  // Each late second report runs as its own sequence named Shell. The right side counts every
  // clone with that tag, not just those from the burst list.
  EXPECT_EQ(cw.count("sequence", "name", {"Shell"}), bursts.at("Shell"));
}

struct RocketRun {
  const char* id;
  bool light;    // RoсketL: one report replaces the lift-off sound
  bool crackle;  // a crackle after the burst
};

class RocketCatalogTest : public testing::TestWithParam<RocketRun> {};

TEST_P(RocketCatalogTest, ATapLaunchesTheRocketWhichBurstsReportsAndLeavesOnlyExpLeftovers) {
  const RocketRun& run = GetParam();
  AerialContentWorld cw(testName());
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  const std::string id = run.id;
  Node& item = cw.light(id);
  cw.runSeconds(9.0);

  const auto events = cw.where("event", "path", {id + "/Fitil"});
  ASSERT_EQ(events.size(), 1u);
  const auto launch = cw.where("sound", "clip", kLiftOff);
  ASSERT_EQ(launch.size(), 1u);
  EXPECT_EQ(frameOf(launch[0]), frameOf(events[0]));
  EXPECT_EQ(launch[0]["path"], id + "/Audio");
  EXPECT_FALSE(launch[0]["once"].get<bool>());
  EXPECT_EQ(cw.trace.of("emitter_play", "path", id + "/RocketExhaust").size(), 1u);

  // The two kinds of rocket are separate components, so the flag picks which one to ask for its
  // burst. The third letter of RoсketL is a Cyrillic с; the name typed with a Latin c is a
  // different identifier.
  const std::string burstName =
      run.light ? item.get<RoсketL>()->boom->node().name() : item.get<rocket>()->boom->node().name();
  const auto bursts = cw.where("clone", "name", {burstName});
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0]["tag"], "Exp");
  EXPECT_GT(bursts[0]["pos"][1].get<float>(), 20.0f) << "it bursts high in the sky";
  EXPECT_EQ(cw.count("clone", "name", {"RocketSmoke"}), 1u);
  EXPECT_EQ(item.position(), glm::vec3(0.0f, -2.0f, 0.0f));

  const auto bangs = cw.where("sound", "clip", kBangs);
  ASSERT_EQ(bangs.size(), 1u);
  EXPECT_EQ(frameOf(bangs[0]), frameOf(bursts[0]));
  // The light rocket's report is recorded with once false, like the lift-off sound, while the
  // other rockets' report has once true.
  EXPECT_EQ(bangs[0]["once"].get<bool>(), !run.light);
  const auto crackles = cw.where("sound", "clip", kCrackles);
  ASSERT_EQ(crackles.size(), run.crackle ? 1u : 0u);
  // The guard also protects the lookup: the rows with a crackle are ones whose item holds a rocket
  // component. TreskWait is read from that item, so retuning the delay needs no change here.
  if (run.crackle) {
    EXPECT_NEAR(crackles[0]["t"].get<double>() - bursts[0]["t"].get<double>(), item.get<rocket>()->TreskWait, 1e-6);
  }

  // Back to the menu: the item goes, and with it what it left in the sky.
  EXPECT_FALSE(cw.world.findAllByTag("Exp").empty());
  // The item reference must not be used after this. The step that follows lets the removal take
  // effect before the tag is searched again.
  cw.world.destroy(item);
  cw.steps(1);
  EXPECT_TRUE(cw.world.findAllByTag("Exp").empty());
}

INSTANTIATE_TEST_SUITE_P(Rockets, RocketCatalogTest,
                         testing::Values(RocketRun{"RocketCrackle", false, true}, RocketRun{"RocketColour", false, false},
                                         RocketRun{"RocketLight", true, false}),
                         [](const testing::TestParamInfo<RocketRun>& i) { return std::string(i.param.id); });

TEST(RackCatalog, TheRackLightsFiveFusesAndEachLaunchesItsRocket) {
  AerialContentWorld cw(testName());
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  Node& rack = cw.light("RocketRack");
  cw.runSeconds(12.0);
  // Carries the last fuse's frame from one pass to the next. The strict comparison means two fuses
  // ending in the same frame fail the test.
  uint64_t previous = 0;
  for (int i = 0; i < 5; ++i) {
    const std::string fuse = "RocketRack/Fitil" + std::to_string(i);
    const auto event = cw.where("event", "path", {fuse});
    ASSERT_EQ(event.size(), 1u) << fuse;
    EXPECT_GT(frameOf(event[0]), previous) << "longer fuses finish later";
    previous = frameOf(event[0]);
    const std::string audio = "RocketRack/Rocket" + std::to_string(i) + "/Audio";
    const auto sounds = cw.where("sound", "path", {audio});
    // The size is asserted first because the entries are then read by position: the lift-off comes
    // first, the report second, and the first rocket's crackle third.
    ASSERT_EQ(sounds.size(), i == 0 ? 3u : 2u) << audio << ": lift-off, report and, for the first, a crackle";
    EXPECT_EQ(frameOf(sounds[0]), frameOf(event[0]));
    EXPECT_TRUE(kLiftOff.count(sounds[0]["clip"]));
    EXPECT_TRUE(kBangs.count(sounds[1]["clip"]));
    EXPECT_LT(glm::distance(rack.find("Rocket" + std::to_string(i))->position(), glm::vec3(0.0f, -2.0f, 0.0f)), 1e-5f);
  }
  // Smoke clones are left out, so the five that remain are one burst per rocket.
  size_t bursts = 0;
  for (const auto& c : cw.trace.of("clone", "name", "Rocket"))
    if (c["tag"] == "Exp" && c["name"] != "RocketSmoke") ++bursts;
  EXPECT_EQ(bursts, 5u);
  EXPECT_EQ(cw.count("sound", "clip", kCrackles), 1u) << "one of the five crackles";
  EXPECT_EQ(rack.get<PointLight>()->intensity, 0.0f) << "the flicker has faded";
}

// The star is the clone name of the candle's projectile, which differs between the two candles
// although the count and timing are the same.
struct CandleRun {
  const char* id;
  const char* star;
};

class CandleCatalogTest : public testing::TestWithParam<CandleRun> {};

TEST_P(CandleCatalogTest, ATapStartsTheFountainThenThirtyOneStarsBurstWithTheirReports) {
  const CandleRun& run = GetParam();
  AerialContentWorld cw(testName());
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  const std::string id = run.id;
  Node* tmpl = cw.content.scenes().findTemplate(id);
  // Doubles as the test of which candle this is: get returns null when the component is absent,
  // and the burst list is then taken from RimSvBig.
  const auto* multi = tmpl->get<MultiplyRimSv>();
  const std::set<std::string> zarads = multi ? namesOf(multi->Zarads) : namesOf(tmpl->get<RimSvBig>()->Zarads);
  cw.light(id);
  cw.runSeconds(40.0);

  const auto events = cw.where("event", "path", {id + "/Fitil"});
  ASSERT_EQ(events.size(), 1u);
  const auto fountain = cw.where("emitter_play", "path", {id + "/Fountain"});
  ASSERT_EQ(fountain.size(), 1u);
  EXPECT_EQ(frameOf(fountain[0]), frameOf(events[0]));
  EXPECT_EQ(cw.count("sound", "clip", {"candle_fountain"}), 1u);
  EXPECT_EQ(cw.count("sequence", "name", {"Zalp"}), 1u);
  const auto stars = cw.where("clone", "name", {run.star});
  ASSERT_EQ(stars.size(), 31u);
  // The fountain plays alone for five seconds after the fuse ends before the first star leaves.
  EXPECT_NEAR(stars[0]["t"].get<double>() - events[0]["t"].get<double>(), 5.0, 1e-6);
  EXPECT_EQ(cw.count("sound", "clip", {"launch_thump"}), 31u);
  EXPECT_EQ(cw.trace.of("emitter_play", "path", id + "/CandleFlash").size(), 31u);

  const auto bursts = cw.where("clone", "name", zarads);
  ASSERT_EQ(bursts.size(), 31u);
  std::map<std::string, size_t> tags = byTag(bursts);
  const auto reports = cw.where("sound", "path", {id + "/ZaradAudio"});
  size_t crackles = 0;
  for (const auto& r : reports) crackles += kCrackles.count(r["clip"].get<std::string>());
  EXPECT_EQ(crackles, tags["Tresk"]);
  // One report per burst, with no late second ones: 25 Untagged and 6 Tresk bursts would give 31
  // reports, 6 of them crackles. A burst with some other tag must stay silent for this to hold.
  EXPECT_EQ(reports.size(), tags["Untagged"] + tags["Tresk"]);
  EXPECT_GT(tags["Tresk"], 0u);
}

INSTANTIATE_TEST_SUITE_P(Candles, CandleCatalogTest,
                         testing::Values(CandleRun{"CandleMulti", "CandleStarGold"},
                                         CandleRun{"CandleBig", "CandleStarWhite"}),
                         [](const testing::TestParamInfo<CandleRun>& i) { return std::string(i.param.id); });

TEST(SpinnerCatalog, ATapSpinsTheSpinnerWhichBurstsWithAMarkAndIsParked) {
  AerialContentWorld cw(testName());
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  Node& item = cw.light("Spinner");
  cw.runSeconds(14.0);
  const auto events = cw.where("event", "path", {"Spinner/Fitil"});
  ASSERT_EQ(events.size(), 1u);
  const auto whine = cw.where("sound", "clip", {"spin_whine"});
  ASSERT_EQ(whine.size(), 1u);
  EXPECT_EQ(frameOf(whine[0]), frameOf(events[0]));
  EXPECT_EQ(cw.count("sequence", "name", {"Fire"}), 1u);
  EXPECT_EQ(cw.trace.of("emitter_play", "path", "Spinner/Object/Fire1").size(), 1u);
  EXPECT_EQ(cw.trace.of("emitter_play", "path", "Spinner/Object/Fire2").size(), 1u);
  EXPECT_EQ(cw.count("destroy", "name", {"Shadow"}), 1u);
  for (const char* leftover : {"SpinnerMark", "SpinnerPop", "SpinnerCrackle"})
    EXPECT_EQ(cw.count("clone", "name", {leftover}), 1u) << leftover;
  // Either pop may be chosen, but the two together must have played just once.
  EXPECT_EQ(cw.count("sound", "clip", {"firecracker_pop", "firecracker_pop_b"}), 1u);
  EXPECT_TRUE(item.get<YULA>()->stop2);
  EXPECT_EQ(item.position(), glm::vec3(0.0f, -5.0f, 0.0f));
}

TEST(FlyerCatalog, TheFlyerFizzesLiftsOffSpinningAndEndsInABurst) {
  AerialContentWorld cw(testName());
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  Node& item = cw.light("Flyer");
  // Checked before this test advances the world, so both sets of flames must already exist once
  // the item is lit. They stay unlit until the fuse ends, as the emitter plays below show.
  EXPECT_EQ(cw.count("clone", "name", {"FlyerFlame"}), 8u);
  EXPECT_EQ(cw.count("clone", "name", {"FlyerLiftFlame"}), 8u);
  float top = 0.0f;
  float turned = 0.0f;
  float lastYaw = item.eulerAngles().y;
  // Height and yaw are read from the live node after each frame, so the run is stepped by hand
  // instead of with runSeconds.
  for (int f = 0; f < cw.framesFor(12.0); ++f) {
    cw.steps(1);
    // Only frames that reach a new height add to the turn, which leaves out spinning on the ground
    // or after the climb. The remainder takes the short way round: from 350 to 10 degrees is -340,
    // which becomes 20.
    if (item.position().y > top) {
      top = item.position().y;
      turned += std::abs(std::remainder(item.eulerAngles().y - lastYaw, 360.0f));
    }
    // Updated on every frame, climbing or not, so that the next difference never spans more than
    // one frame.
    lastYaw = item.eulerAngles().y;
  }
  const auto events = cw.where("event", "path", {"Flyer/Fitil"});
  ASSERT_EQ(events.size(), 1u);
  for (const char* path : {"Flyer/Smoke", "Flyer/Sparks"}) {
    const auto play = cw.where("emitter_play", "path", {path});
    ASSERT_EQ(play.size(), 1u) << path;
    EXPECT_EQ(frameOf(play[0]), frameOf(events[0]));
  }
  EXPECT_EQ(cw.count("sound", "clip", {"fizz"}), 1u);
  // Lift-off as the fuse ends: every flame lights.
  const auto flames = cw.where("emitter_play", "path", {"Flyer/FlyerFlame", "Flyer/Smoke/FlyerLiftFlame"});
  // Eight of each kind, the lift flames being children of the smoke node, hence the two paths.
  ASSERT_EQ(flames.size(), 16u);
  for (const auto& f : flames) EXPECT_EQ(frameOf(f), frameOf(events[0]));
  // It climbs well clear of the ground, spinning, and bursts up there.
  EXPECT_GT(top, 10.0f);
  // More than two full turns during the climb.
  EXPECT_GT(turned, 720.0f);
  const auto burst = cw.where("emitter_play", "path", {"FlyerBurst"});
  ASSERT_EQ(burst.size(), 1u);
  EXPECT_NEAR(burst[0]["pos"][1].get<float>(), top, 0.5f);
  EXPECT_EQ(cw.count("sound", "clip", {"crackle_burst"}), 1u);
  EXPECT_EQ(item.position(), glm::vec3(0.0f, -5.0f, 0.0f));
}

TEST(FlashCatalog, ATapEndsInABangABurstALightAndAGrowingMark) {
  AerialContentWorld cw(testName());
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  Node& item = cw.light("FlashPowder");
  // Fetched before the run and read on every frame, so the Svet node has to outlive the bang.
  const PointLight& light = *item.find("Svet")->get<PointLight>();
  float peak = 0.0f;
  for (int f = 0; f < cw.framesFor(10.0); ++f) {
    cw.steps(1);
    peak = std::max(peak, light.intensity);
  }
  const auto events = cw.where("event", "path", {"FlashPowder/Fitil"});
  ASSERT_EQ(events.size(), 1u);
  const auto bang = cw.where("sound", "clip", {"flash_bang"});
  ASSERT_EQ(bang.size(), 1u);
  EXPECT_EQ(frameOf(bang[0]), frameOf(events[0]));
  const auto burst = cw.where("emitter_play", "path", {"FlashBurst"});
  ASSERT_EQ(burst.size(), 1u);
  EXPECT_EQ(frameOf(burst[0]), frameOf(events[0]));
  EXPECT_EQ(cw.count("clone", "name", {"FlashMark"}), 1u);
  // The peak is the brightest value seen at the end of a frame, so the true maximum can fall
  // between two samples. Anything from 2.33 to 2.67 passes.
  EXPECT_NEAR(peak, 2.5f, 0.17f);
  EXPECT_EQ(light.intensity, 0.0f);
  EXPECT_LT(item.position().y, -0.9f) << "the tube has sunk into the ground";
}

}  // namespace
}  // namespace fw::test
