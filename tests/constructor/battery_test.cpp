/*
 * Runs a programmed battery from ignition to the last burst and checks timing, effects, colours,
 * sounds and light. The fixture builds templates for the battery, its shells and its emitters;
 * place() makes a live copy, and stepping the world lets it fire. Results are read from the copy's
 * child nodes and from a trace of world events. The program comes from the open constructor
 * screen: delays are taken at ignition, the rest at each shot, so a test that changes a delay must
 * do so before the first frame.
 */
#include <cmath>

#include "constructor/create_mrt.h"
#include "constructor/crt_mrt_snarad.h"
#include "screen_fixture.h"
#include "shell/pyrotechnics.h"

namespace fw::test {
namespace {

class Trace : public TraceSink {
 public:
  void record(const nlohmann::json& e) override { entries.push_back(e); }
  // Times of the entries of one kind whose `key` contains `value` (or equals it, if `exact`).
  std::vector<double> times(const std::string& event, const std::string& key, const std::string& value,
                            bool exact = false) const {
    std::vector<double> out;
    for (const auto& e : entries) {
      // Entries of other kinds may lack the key, so it is tested before it is read.
      if (e["event"] != event || !e.contains(key)) continue;
      const std::string v = e[key].get<std::string>();
      // A part of a name covers a family: boom matches boom0 and boom1. Exact matching keeps the
      // paths of a node's children out of the result.
      if (exact ? v == value : v.find(value) != std::string::npos) out.push_back(e["t"].get<double>());
    }
    return out;
  }
  std::vector<nlohmann::json> entries;
};

SoundClipPtr clip(const std::string& name) {
  auto c = std::make_shared<SoundClip>();
  c->name = name;
  // Silence is enough, because the tests recognise a sound by its clip name in the trace.
  c->samples.assign(64, int16_t(0));
  return c;
}

// A battery item template in small, beside the constructor screen that programs it.
class BatteryTest : public ScreenFixture {
 protected:
  BatteryTest() : ScreenFixture("battery"), screen(open()) {
    World& w = game.world;
    // The trace is a member of this class and is destroyed before the world in the base class, so
    // the destructor has to detach it.
    w.setTrace(&trace);
    Node& root = w.createTemplateNode("Battery");
    Pyrotechnics& pyro = root.add<Pyrotechnics>();
    pyro.activ = true;  // lit before its first frame, as in show mode
    pyro.AutoZoom = false;
    mrt = &root.add<CreateMrt>();
    root.add<SoundSource>();
    mrt->ShotLight = &w.createTemplateNode("Light", &root).add<PointLight>();
    mrt->ShotLight->intensity = 0.0f;
    mrt->BoomAudio = &w.createTemplateNode("BoomAudio", &root).add<SoundSource>();
    mrt->MrtMesh = {&w.createTemplateNode("Body0"), &w.createTemplateNode("Body1")};
    // Ten tubes for each body, x from -0.45 to 0.45. The second body's tubes start at index 10 and
    // stand at z 0.3, so a position tells which body was used.
    for (int i = 0; i < 20; ++i) mrt->ShotsPos.push_back({0.1f * float(i % 10) - 0.45f, 0.2f, i < 10 ? 0.0f : 0.3f});
    for (int i = 0; i < 10; ++i) mrt->ShotsAngle.push_back(-95.0f + float(i));
    mrt->Shot = &emitter("Shot");
    for (int k = 0; k < 7; ++k) {
      ParticleEmitter& e = emitter("Effect" + std::to_string(k));
      e.config.textureSheet.enabled = true;
      // Effect 4 gets three child emitters because its third part is given its own sheet frame at
      // the burst.
      if (k == 4)
        for (int c = 0; c < 3; ++c) {
          Node& part = w.createTemplateNode("Part" + std::to_string(c), &e.node());
          part.add<ParticleEmitter>().config.main.playOnAwake = false;
        }
      mrt->Effects.push_back(&e);
    }
    // Entry 7 is not a burst effect: it is hung on the rising shell when a charge's second effect
    // is 8.
    mrt->Effects.push_back(&emitter("Tail7"));
    for (int k = 0; k < 10; ++k) {
      // Green encodes the index and the other channels the list: flare colour 3 is (1, 0.3, 0),
      // effect colour 3 is (0, 0.3, 1). A wrong index or list therefore shows up in a comparison.
      mrt->FlareColor.push_back({1.0f, 0.1f * float(k), 0.0f, 1.0f});
      mrt->EffectColor.push_back({0.0f, 0.1f * float(k), 1.0f, 1.0f});
    }
    mrt->ShotSounds = {clip("launch")};
    mrt->BoomSounds = {clip("boom0"), clip("boom1")};
    for (int k = 0; k < 5; ++k) mrt->CrackleSounds.push_back(clip("crackle" + std::to_string(k)));
    mrt->ShellSounds = {clip("shellreport")};

    Node& shell = w.createTemplateNode("Shell");
    shell.add<ParticleEmitter>();
    CrtMrtSnarad& s = shell.add<CrtMrtSnarad>();
    s.AngleMin = -4.0f;
    s.AngleMax = 4.0f;
    s.SpeedMin = 18.0f;
    s.SpeedMax = 20.0f;
    s.Decel = 4.0f;
    s.BoomPart = &emitter("Flare");
    s.Smoke = &emitter("Smoke");
    // The tail effect takes the place of this child; other shells keep it.
    w.createTemplateNode("Trail", &shell);
    mrt->Snarad = &s;
    battery = &root;
  }

  ~BatteryTest() override { game.world.setTrace(nullptr); }

  ParticleEmitter& emitter(const std::string& name) {
    ParticleEmitter& e = game.world.createTemplateNode(name).add<ParticleEmitter>();
    // Without this an emitter could start along with its node, and the trace would show plays that
    // no burst caused.
    e.config.main.playOnAwake = false;
    return e;
  }
  CreateMrt& place() {
    // The quaternion is given w first, so this is no rotation; any turn seen later was made by the
    // battery itself.
    Node& n = game.world.instantiate(*battery, {0.0f, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0));
    return *n.get<CreateMrt>();
  }
  std::vector<Node*> children(Node& n, const std::string& name) const {
    std::vector<Node*> out;
    for (size_t i = 0; i < n.childCount(); ++i)
      if (n.child(i)->name() == name) out.push_back(n.child(i));
    return out;
  }
  // Rounds to whole frames, since the division can land just below one: 1.2 s at 60 frames a
  // second must give 72, not 71.
  void runSeconds(double s) { game.steps(int(std::lround(s / GameWorld::kDt))); }

  ConstructorScreen& screen;
  Trace trace;
  Node* battery = nullptr;
  CreateMrt* mrt = nullptr;
};

TEST_F(BatteryTest, ProgramZeroFiresTenShotsAtTheirDelaysWithTheirEffectsAndColours) {
  CreateMrt& b = place();
  game.steps(1);  // first frame and, the item being lit, the ten launch sequences
  ASSERT_TRUE(b.Activ);
  const double lit = game.world.clock().time();
  const double frame = GameWorld::kDt;
  EXPECT_EQ(children(b.node(), "Body0").size(), 1u);
  const float turn = b.node().eulerAngles().y;
  EXPECT_GE(turn, 86.99f);
  EXPECT_LE(turn, 92.01f);
  // The battery is turned by a whole number of degrees, from 87 to 92.
  EXPECT_FLOAT_EQ(turn, std::round(turn));

  // The last charge launches at 1.0 + 9 * 0.5 = 5.5 s, bursts 2.8 s later at 8.3 and gives its
  // second report at 8.7, so 9 s covers the whole show with its small time variations.
  runSeconds(9.0);
  const std::vector<double> launches = trace.times("clone", "name", "Shell");
  ASSERT_EQ(launches.size(), 10u);
  const std::vector<Node*> shells = children(b.node(), "Shell");
  ASSERT_EQ(shells.size(), 10u);
  const std::vector<double> bursts = trace.times("emitter_play", "path", "Battery/Flare", true);
  ASSERT_EQ(bursts.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const ChargeRow& row = builtInProgram(0)[i];
    // The delay may vary by 0.05 s, and an event is seen only on a frame, hence the extra frame.
    // Charge 4 is due 3.0 s after ignition.
    EXPECT_NEAR(launches[i] - lit, 1.0 + 0.5 * double(i), 0.05 + frame + 1e-6);
    // Flight times rise with the charge number as launches do, so burst i belongs to charge i. Two
    // frames are allowed because both ends are rounded to frames.
    EXPECT_NEAR(bursts[i] - launches[i], 1.0 + 0.2 * double(i), 0.08 + 2 * frame + 1e-6);
    // Shells come out of their own tubes, in program order here since the delays rise.
    CrtMrtSnarad& s = *shells[i]->get<CrtMrtSnarad>();
    EXPECT_EQ(s.E1, row[0]);
    EXPECT_EQ(s.E2, row[2]);
    EXPECT_FALSE(s.boom);
    ASSERT_TRUE(s.BoomPartN);
    Node& flare = s.BoomPartN->node();
    EXPECT_EQ(flare.parent(), &b.node());
    // Columns 0 and 1 hold the first effect and its colour, which the flare shares; columns 2 and
    // 3 hold the second effect and its colour.
    EXPECT_EQ(s.BoomPartN->main().startColor.colorMax, b.FlareColor[size_t(row[1])]);
    EXPECT_GT(flare.position().y, 10.0f);  // moved up from its wait below the ground
    ASSERT_EQ(flare.childCount(), 3u);
    EXPECT_EQ(flare.child(0)->name(), "Smoke");
    EXPECT_EQ(flare.child(1)->name(), "Effect" + std::to_string(row[0]));
    EXPECT_EQ(flare.child(1)->get<ParticleEmitter>()->main().startColor.colorMax, b.EffectColor[size_t(row[1])]);
    EXPECT_EQ(flare.child(2)->name(), "Effect" + std::to_string(row[2]));
    ParticleEmitter& second = *flare.child(2)->get<ParticleEmitter>();
    // Effect 5 takes its colour from a sheet of 16 frames: colour 4 starts at 4 / 16 = 0.25, and
    // the tint stays white so as not to alter it.
    if (row[2] == 5) {
      EXPECT_FLOAT_EQ(second.textureSheet().startFrame.max, float(row[3]) / 16.0f);
      EXPECT_EQ(second.main().startColor.colorMax, glm::vec4(1.0f));
    } else {
      EXPECT_EQ(second.main().startColor.colorMax, b.EffectColor[size_t(row[3])]);
    }
    if (row[0] == 4) {
      ParticleEmitter& third = *flare.child(1)->child(2)->get<ParticleEmitter>();
      EXPECT_FLOAT_EQ(third.textureSheet().startFrame.max, float(row[1]) / 16.0f);
    }
  }
  // Reports: one per burst; crackles with effect 3 at the burst and 0.3 s after effect 6;
  // a second report 0.4 s after effect 4.
  EXPECT_EQ(trace.times("sound", "clip", "boom").size(), 10u);
  EXPECT_EQ(trace.times("sound", "clip", "launch").size(), 10u);
  const auto crackleAt = [&](std::initializer_list<const char*> names) {
    size_t n = 0;
    // Adds up a group of clips, because which clip of the group plays may vary while the total may
    // not.
    for (const char* name : names) n += trace.times("sound", "clip", name).size();
    return n;
  };
  EXPECT_EQ(crackleAt({"crackle3", "crackle4"}), 2u);
  EXPECT_EQ(crackleAt({"crackle0", "crackle1", "crackle2"}), 5u);
  const std::vector<double> shellReports = trace.times("sound", "clip", "shellreport");
  ASSERT_EQ(shellReports.size(), 2u);
  // Charge 4 launches at 3.0 s, flies 1.8 s and bursts at 4.8, so its second report comes at about
  // 5.2.
  EXPECT_NEAR(shellReports[0] - bursts[4], 0.4, frame + 1e-6);
  EXPECT_NEAR(shellReports[1] - bursts[9], 0.4, frame + 1e-6);
}

TEST_F(BatteryTest, ShellsRiseFromTheirTubes) {
  CreateMrt& b = place();
  // Late enough for the first launch at 1.0 s, too early for the second at 1.5 or the first burst
  // at 2.0.
  runSeconds(1.2);
  const std::vector<Node*> shells = children(b.node(), "Shell");
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_GT(shells[0]->position().y, 1.0f);
  const std::vector<Node*> flashes = children(b.node(), "Shot");
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_EQ(flashes[0]->localPosition(), b.ShotsPos[0]);
  // The flash is turned by its tube's angle plus 90: the first tube gives -95 + 90 = -5.
  EXPECT_NEAR(flashes[0]->get<ParticleEmitter>()->main().startRotation.max, b.ShotsAngle[0] + 90.0f, 1e-4f);
  EXPECT_TRUE(flashes[0]->get<ParticleEmitter>()->isPlaying());
}

TEST_F(BatteryTest, TheTailEffectRecoloursTheRisingStar) {
  // Has to come before place() and the first frame, or the delays of the former program would be
  // used.
  screen.create->LoadPresets(3);  // charge 2 fires first: 2, 9, 8, 0
  CreateMrt& b = place();
  runSeconds(1.1);
  const std::vector<Node*> shells = children(b.node(), "Shell");
  ASSERT_EQ(shells.size(), 1u);
  Node& shell = *shells[0];
  EXPECT_EQ(shell.get<CrtMrtSnarad>()->E2, 8);
  ParticleEmitter& star = *shell.get<ParticleEmitter>();
  // The star takes the second effect's colour column, 0 here, and not the flare's own colour, 9.
  EXPECT_EQ(star.main().startColor.colorMax, b.FlareColor[0]);
  EXPECT_FLOAT_EQ(star.main().startSizeMultiplier, 6.0f);
  ASSERT_EQ(shell.childCount(), 1u);
  EXPECT_EQ(shell.child(0)->name(), "Tail7");
  const auto& fade = shell.child(0)->get<ParticleEmitter>()->colorOverLifetime();
  EXPECT_TRUE(fade.enabled);
  ASSERT_EQ(fade.color.colorKeys.size(), 2u);
  EXPECT_FLOAT_EQ(fade.color.colorKeys[0].time, 0.25f);
  EXPECT_EQ(fade.color.colorKeys[0].color, glm::vec3(b.EffectColor[0]));
  EXPECT_EQ(fade.color.colorKeys[1].color, glm::vec3(1.0f, 0.625f, 0.25f));
  EXPECT_TRUE(fade.color.alphaKeys.empty());
  // No second burst effect: flare, smoke and the first effect only.
  Node& flare = shell.get<CrtMrtSnarad>()->BoomPartN->node();
  // The flare exists from launch on, so its children can be counted before the burst.
  ASSERT_EQ(flare.childCount(), 2u);
  EXPECT_EQ(flare.child(1)->name(), "Effect2");
}

TEST_F(BatteryTest, SecondEffectSevenAddsNothing) {
  screen.create->ZaradsArray[0][2] = 7;
  CreateMrt& b = place();
  runSeconds(1.1);
  CrtMrtSnarad& s = *children(b.node(), "Shell").at(0)->get<CrtMrtSnarad>();
  ASSERT_EQ(s.BoomPartN->node().childCount(), 2u);
  EXPECT_EQ(s.BoomPartN->node().child(1)->name(), "Effect0");
  EXPECT_EQ(s.node().childCount(), 1u);  // the star keeps its trail
}

TEST_F(BatteryTest, EditsBeforeAShotReachItButDelaysAreFixedAtIgnition) {
  CreateMrt& b = place();
  // This frame lights the battery and schedules the shots; the edits below therefore come after
  // ignition.
  game.steps(1);
  screen.create->ZaradsArray[1][0] = 4;
  screen.create->ZaradsArray[1][5] = 900;  // too late: the shot is already scheduled
  screen.create->ChangeMrt(true);
  // The second shot is due at 1.5 s and the third at 2.0, so exactly two shells are out.
  runSeconds(1.6);
  const std::vector<Node*> shells = children(b.node(), "Shell");
  ASSERT_EQ(shells.size(), 2u);
  EXPECT_EQ(shells[1]->get<CrtMrtSnarad>()->E1, 4);
  // The body stays the first variant; later shots leave from the second one's tubes, untilted.
  EXPECT_EQ(children(b.node(), "Body0").size(), 1u);
  EXPECT_TRUE(children(b.node(), "Body1").empty());
  Node& flash = *children(b.node(), "Shot").at(1);
  // Tube 1 of the second body is 10 + 1 = 11, at (-0.35, 0.2, 0.3).
  EXPECT_EQ(flash.localPosition(), b.ShotsPos[11]);
  EXPECT_NEAR(glm::length(flash.localEulerAngles()), 0.0f, 1e-3f);
}

TEST_F(BatteryTest, EachShotFlashesTheLight) {
  CreateMrt& b = place();
  game.steps(1);
  PointLight& light = *b.ShotLight;
  struct Case {
    float before, after;
  };
  size_t shots = 0;
  for (const Case c : {Case{2.9f, 3.5f}, Case{10.0f, 10.5f - 0.3f}}) {
    SCOPED_TRACE(c.before);
    // Hold the light at `before` until the next shot; its frame first fades it by 18 x 1/60.
    while (children(b.node(), "Shell").size() == shots) {
      // Set again before each frame, so that the frame with the shot starts from exactly this
      // value.
      light.intensity = c.before;
      game.steps(1);
    }
    ++shots;
    // After the fade, a light below 3 jumps to 3.5 and a brighter one gains 0.5: 2.9 falls to 2.6
    // and becomes 3.5, while 10 falls to 9.7 and becomes 10.2.
    EXPECT_NEAR(light.intensity, c.before - 0.3f < 3.0f ? 3.5f : c.after, 1e-4f);
  }
  light.intensity = 1.0f;
  game.steps(10);
  // Fading stops after the first step that reaches or passes zero, so the value may end slightly
  // negative: 1.0 less four steps of 0.3 is -0.2. Ten frames are too few for the next shot to
  // light it again.
  EXPECT_LE(light.intensity, 0.0f);
  const float spent = light.intensity;
  game.steps(1);
  EXPECT_EQ(light.intensity, spent);  // no fading below zero
}

TEST_F(BatteryTest, WithoutAConstructorScreenTheBatteryFiresProgramZero) {
  // Must precede place(), since the battery looks for an open screen when it starts.
  closeScreens();
  CreateMrt& b = place();
  // The tenth launch is due at 5.5 s; the bursts do not matter here.
  runSeconds(6.0);
  EXPECT_EQ(children(b.node(), "Shell").size(), 10u);
  EXPECT_EQ(children(b.node(), "Body0").size(), 1u);
}

TEST_F(BatteryTest, ValuesTheScreenCannotChooseFireWithoutEffects) {
  // A foreign preset file can hold any number in any column.
  screen.create->ZaradsArray[0] = {99, -3, 42, 1000, 12, 10};
  CreateMrt& b = place();
  runSeconds(2.5);
  CrtMrtSnarad& s = *children(b.node(), "Shell").at(0)->get<CrtMrtSnarad>();
  EXPECT_FALSE(s.boom);
  // Colour -3 lies outside the list, so the flare keeps its white instead of reading a wrong
  // entry.
  EXPECT_EQ(s.BoomPartN->main().startColor.colorMax, glm::vec4(1.0f));
  // Effects 99 and 42 match no entry and are skipped, yet the shell still flies and its flare
  // still gets smoke.
  EXPECT_EQ(s.BoomPartN->node().childCount(), 1u);  // the smoke only
}

}  // namespace
}  // namespace fw::test
