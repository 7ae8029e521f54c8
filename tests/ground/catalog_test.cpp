#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content_world.h"
#include "ground/bengal.h"
#include "ground/black_m.h"
#include "ground/bug.h"
#include "ground/korsar.h"
#include "ignition/fitilold.h"
#include "ground/lenta.h"
#include "ground/smoke.h"

namespace fw::test {
namespace {

// The real scene data this subsystem needs (sound recipes, the standard fuse, the ground effects
// and items), copied out of data/ so that other subsystems' data being edited cannot stop these
// runs. Otherwise it is ContentWorld: fixed frame time and seed, silent audio, a recorded trace.
class GroundContentWorld : public GameWorld {
 public:
  explicit GroundContentWorld(const std::string& name) : GameWorld(name), content(world, dir / "data") {
    const std::filesystem::path from = Content::defaultDataDir();
    for (const char* sub : {"sounds", "common", "fx/ground", "items/ground"}) {
      std::filesystem::create_directories(dir / "data" / sub);
      std::filesystem::copy(from / sub, dir / "data" / sub, std::filesystem::copy_options::recursive);
    }
    loaded = content.load();
    world.setTrace(&trace);
  }
  ~GroundContentWorld() { world.setTrace(nullptr); }  // the world outlives the trace

  Node& place(const std::string& id) {
    Node* t = content.scenes().findTemplate(id);
    if (!t) throw std::runtime_error("no template " + id);
    return world.instantiate(*t, {0.0f, t->get<Pyrotechnics>()->_height, 0.0f}, glm::quat(1, 0, 0, 0));
  }
  void runSeconds(double s) { steps(int(s / kDt + 0.5)); }

  MemoryTrace trace;
  Content content;
  bool loaded = false;
};

// What one catalog item must be seen doing in the trace after a tap and a run to its end.
struct ItemRun {
  const char* id;
  double seconds;
  std::vector<std::string> sounds;    // clip names that must have played (part of the name)
  std::vector<std::string> clones;    // clone names that must have appeared
  std::vector<std::string> emitters;  // emitter paths that must have played (part of the path)
  size_t marks;                       // ground marks laid
  const char* event;                  // the fuse event, or "" for self-lit items
};

class GroundCatalogTest : public testing::TestWithParam<ItemRun> {};

TEST_P(GroundCatalogTest, TapRunsTheItemToItsEnd) {
  const ItemRun& run = GetParam();
  GroundContentWorld cw(std::string("ground_") + run.id);
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  Node& item = cw.place(run.id);
  cw.steps(2);
  ASSERT_TRUE(cw.trace.of("sound").empty()) << "nothing sounds before the tap";
  Pyrotechnics* pyro = item.get<Pyrotechnics>();
  ASSERT_NE(pyro, nullptr);
  pyro->onPointerClick();
  cw.runSeconds(run.seconds);
  if (*run.event) {
    EXPECT_EQ(cw.trace.of("event", "name", run.event).size(), 1u);
  }
  for (const std::string& s : run.sounds) EXPECT_FALSE(cw.trace.of("sound", "clip", s).empty()) << "sound " << s;
  for (const std::string& c : run.clones) EXPECT_FALSE(cw.trace.of("clone", "name", c).empty()) << "clone " << c;
  for (const std::string& e : run.emitters)
    EXPECT_FALSE(cw.trace.of("emitter_play", "path", e).empty()) << "emitter " << e;
  size_t marks = 0;
  for (const auto& c : cw.trace.of("clone", "tag", "Exp"))
    if (c["name"].get<std::string>().find("GroundScorch") == 0) ++marks;
  EXPECT_EQ(marks, run.marks);
  // Leaving the item clears every leftover, and one-off blasts have removed themselves.
  cw.world.destroy(item);
  cw.steps(1);
  EXPECT_TRUE(cw.world.findAllByTag("Exp").empty());
}

const ItemRun kItems[] = {
    {"FireCracker", 6.0, {"fuse_hiss", "bang_"}, {"CrackerBlast", "CrackerSmokePuff", "CrackerFlashLight"},
     {"FireCracker/Fitil/FuseFire", "CrackerBlast"}, 1, "FitilStop"},
    {"KorsarCracker", 4.0, {"fuse_hiss", "bang_"}, {"CrackerBlast"}, {"KorsarCracker/Flame", "KorsarCracker/Sparks"}, 1, ""},
    {"BlackDeathCracker", 5.0, {"fizz", "bang_"}, {"CrackerBlast"}, {"BlackDeathCracker/Fire", "BlackDeathCracker/Sparks"},
     1, ""},
    {"ZhmyhCracker", 8.5, {"fizz", "bang_"}, {"CrackerBlast"}, {"ZhmyhCracker/Fizz"}, 1, "FitilStop"},
    {"Korsar", 4.0, {"fuse_hiss", "pop"}, {"CrackerBlast", "FuseFire"}, {"Korsar/Flame", "Korsar/Fitil/FuseFire"}, 1, ""},
    {"BlackDeath", 5.0, {"fizz", "bang_"}, {"CrackerBlast"}, {"BlackDeath/Fire", "BlackDeath/Sparks"}, 1, ""},
    {"Zhmyh", 8.5, {"fizz", "firecracker_pop"}, {"CrackerBlast"}, {"Zhmyh/Fizz"}, 1, "FitilStop"},
    {"Dynamite", 8.0, {"dynamite_blast"}, {"DynamiteBlast", "DynamiteSmoke"}, {"DynamiteBlast", "DynamiteSmoke"}, 1,
     "FitilStop"},
    {"DynamiteSmall", 8.0, {"dynamite_blast"}, {"DynamiteBlast"}, {"DynamiteBlast"}, 1, "FitilStop"},
    {"BlackM", 10.0, {"bang_b"}, {"CrackerBlast"}, {"BlackM/Fire", "CrackerBlast"}, 1, "FitilStop"},
    {"Lenta", 12.0, {"fuse_hiss", "pop"}, {"BeltBang", "FuseFire"}, {"Lenta/Fitil/FuseFire"}, 8, ""},
    {"Bengal", 26.0, {"sparkler_hiss"}, {}, {"Bengal/Fire"}, 0, ""},
    {"Confetti", 5.0, {"confetti_pop"}, {}, {"Confetti/Salvo"}, 0, ""},
    {"SmokePot", 24.0, {"fuse_hiss", "fountain_roar"}, {}, {"SmokePot/Smoke"}, 0, "FitilStop"},
    {"Bug", 10.0, {"crackle_burst"}, {"BugBurst", "BugBurstSmoke"}, {"Bug/Fire", "BugBurst"}, 0, "FitilStop"},
};

INSTANTIATE_TEST_SUITE_P(Items, GroundCatalogTest, testing::ValuesIn(kItems),
                         [](const testing::TestParamInfo<ItemRun>& info) { return std::string(info.param.id); });

// Items whose end state is worth checking beyond the trace.
TEST(GroundCatalogEnds, SpentItemsAreParkedOrBurntOut) {
  GroundContentWorld cw("ground_ends");
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  Node& spinner = cw.place("BlackM");
  Node& flyer = cw.place("Bug");
  Node& sparkler = cw.place("Bengal");
  Node& belt = cw.place("Lenta");
  Node& smoke = cw.place("SmokePot");
  for (Node* n : {&spinner, &flyer, &sparkler, &belt, &smoke}) n->get<Pyrotechnics>()->onPointerClick();
  cw.runSeconds(26.0);
  EXPECT_EQ(spinner.position(), glm::vec3(0.0f, -5.0f, 0.0f));
  EXPECT_FALSE(spinner.get<BlackM>()->start);
  EXPECT_EQ(flyer.position(), glm::vec3(0.0f, -1.0f, 0.0f));
  EXPECT_GE(sparkler.get<BENGAL>()->offset, BENGAL::kBurntOffset);
  EXPECT_FALSE(sparkler.get<BENGAL>()->stop);
  EXPECT_EQ(belt.get<Lenta>()->i, Lenta::kFirecrackers);
  EXPECT_TRUE(belt.get<Lenta>()->fit2);
  EXPECT_TRUE(smoke.get<SMOKE>()->stop);
}

// The firecracker with an old-style cord bangs only once the cord has burnt down into it, and
// the sparkler's sparks burn down its rod for the whole burn without sinking below it.
TEST(GroundCatalogTiming, TheCordBurnsInBeforeTheBangAndTheSparklerBurnsDownItsRod) {
  GroundContentWorld cw("ground_timing");
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  Node& cracker = cw.place("Korsar");
  Node& sparkler = cw.place("Bengal");
  fitilold& cord = *cracker.find("Fitil")->get<fitilold>();
  const korsar& bang = *cracker.get<korsar>();
  BENGAL& rod = *sparkler.get<BENGAL>();
  const float sparksFrom = rod.fire->node().position().y;
  cracker.get<Pyrotechnics>()->onPointerClick();
  sparkler.get<Pyrotechnics>()->onPointerClick();
  double burntIn = -1, banged = -1;
  bool cordOutAtBang = false;
  for (int i = 0; i < 26 * 60; ++i) {
    cw.steps(1);
    const double t = cw.world.clock().time();
    if (burntIn < 0 && cord.node().localPosition().y <= cord.fitil_depth) burntIn = t;
    if (banged < 0 && bang.smoke) {
      banged = t;
      cordOutAtBang = cord.zal && cord.fit_stop;  // its fire, smoke and hiss over
    }
    if (rod.stop) {
      const float y = rod.fire->node().position().y;
      EXPECT_GT(y, sparksFrom - rod.BurnLength - 0.01f) << "sparks below the rod at " << t << " s";
      EXPECT_GT(y, 0.05f) << t;
    }
  }
  ASSERT_GT(burntIn, 0);
  ASSERT_GT(banged, 0);
  EXPECT_GT(banged, burntIn);
  EXPECT_TRUE(cordOutAtBang);
  // Burnt out at the end, the sparks at the bottom of the coating.
  EXPECT_FALSE(rod.stop);
  EXPECT_NEAR(rod.fire->node().position().y, sparksFrom - rod.BurnLength, 0.02f);
}

}  // namespace
}  // namespace fw::test
