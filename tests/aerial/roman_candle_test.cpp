/*
 * These tests run one set of checks against two candle launchers that fire stars from six tubes.
 * Boom starts the fountain, and after five seconds a sequence clones stars under the candle,
 * moving on to the next tube and burst with each shot. Each star then flies, bursts and reports
 * through the candle's shared ZaradAudio source. Timing comes from the frame numbers in the trace,
 * and the order of stars from the order of the candle's children. A last test covers the launcher
 * that is also its own item.
 */
#include <gtest/gtest.h>

#include "aerial/multiply_rim_sv.h"
#include "aerial/rim_sv_big.h"
#include "aerial/snarad_rim_sv_big.h"
#include "aerial_fixture.h"
#include "ignition/fitil.h"
#include "shell/pyrotechnics.h"

namespace fw::test {
namespace {

// Candle { MultiplyRimSv, or Pyrotechnics + RimSvBig } ├─ Fitil { SoundSource } ├─ Fountain { emitter }
// └─ ZaradAudio { SoundSource }; stars { SnaradRimSvBig, trail } bursting into "Burst<i>".
template <class L>
class RomanCandleTest : public AerialFixture {
 protected:
  // Each tag makes one burst template, so the length of tags sets how many bursts the stars cycle
  // through.
  L& candleTemplate(const std::vector<std::string>& tags = {"Untagged", "Tresk", "Exp"}) {
    World& w = game.world;
    Node& root = w.createTemplateNode("Candle");
    // A launcher derived from Pyrotechnics is already the item, so adding another would put two on
    // the same node.
    if constexpr (!std::is_base_of_v<Pyrotechnics, L>) root.add<Pyrotechnics>();
    L& c = root.add<L>();
    w.createTemplateNode("Fitil", &root).add<SoundSource>();
    ParticleEmitter& fountain = w.createTemplateNode("Fountain", &root).add<ParticleEmitter>();
    fountain.config.main.playOnAwake = false;
    c.Fontan = &fountain;
    c.ZaradAudio = &w.createTemplateNode("ZaradAudio", &root).add<SoundSource>();
    // The offsets differ from tube to tube, tube 3 being at (0.06, 0.3, 0.03), so a position
    // identifies its tube.
    for (int i = 0; i < 6; ++i) c.ShotsPos.push_back({0.02f * float(i), 0.3f, 0.01f * float(i)});
    c.WaitMin = c.WaitMax = 0.2f;
    c.Shot = &emitter("MuzzleFlash");
    Node& star = w.createTemplateNode("Star");
    stars = &star.add<SnaradRimSvBig>();
    ParticleEmitter& trail = star.add<ParticleEmitter>();
    trail.config.main.playOnAwake = false;
    stars->smoke = &emitter("Puff");
    // Stars that do not move or burst stay at their tubes, which lets a test compare positions
    // long after the shots. Tests of the flight set these again through the stars member.
    stars->SpeedMin = stars->SpeedMax = 0.0f;
    stars->LifeTimeMin = stars->LifeTimeMax = 100.0f;
    c.Snarad = &trail;
    for (size_t i = 0; i < tags.size(); ++i) c.Zarads.push_back(&emitter("Burst" + std::to_string(i), tags[i]));
    c.ShotSounds = clips("shot");
    c.ZaradSound = clips("bang");
    c.TreskSound = clips("crackle");
    c.FontanSound = clip("roar");
    return c;
  }
  // The first frame has to run before Boom, because it finds the sound source and creates the
  // muzzle flash.
  L& light(L& tmpl) {
    Node& n = place(tmpl.node());
    game.steps(1);
    L& c = *n.template get<L>();
    c.Boom();
    return c;
  }
  // Results follow child order, which is launch order, so index k is the k-th star. It relies on
  // stars staying under the candle after they burst.
  static std::vector<SnaradRimSvBig*> starsOf(const L& c) {
    std::vector<SnaradRimSvBig*> out;
    for (size_t i = 0; i < c.node().childCount(); ++i)
      if (auto* s = c.node().child(i)->template get<SnaradRimSvBig>()) out.push_back(s);
    return out;
  }
  std::vector<uint64_t> starFrames() const {
    std::vector<uint64_t> out;
    for (const auto& e : trace.of("clone", "name", "Star")) out.push_back(e["frame"].template get<uint64_t>());
    return out;
  }

  // Component of the star template, null until candleTemplate has run. Changes must be made before
  // the shots, since stars are cloned from it.
  SnaradRimSvBig* stars = nullptr;
};

using Launchers = testing::Types<MultiplyRimSv, RimSvBig>;
TYPED_TEST_SUITE(RomanCandleTest, Launchers);

TYPED_TEST(RomanCandleTest, FirstFrameTurnsTheCandleAndWaitsWithTheFlashAtTubeZero) {
  Node& n = this->place(this->candleTemplate().node());
  this->game.steps(1);
  const TypeParam& c = *n.template get<TypeParam>();
  EXPECT_EQ(c.ShotAudio.get(), n.find("Fitil")->get<SoundSource>());
  EXPECT_LE(std::abs(this->signedAngle(n.localEulerAngles().y)), 30.0f + 1e-3f);
  ASSERT_TRUE(c.ShotNew);
  EXPECT_EQ(c.ShotNew->node().parent(), &n);
  EXPECT_EQ(c.ShotNew->node().localPosition(), c.ShotsPos[0]);
  this->game.steps(60);
  EXPECT_TRUE(this->starsOf(c).empty());
}

TYPED_TEST(RomanCandleTest, BoomStartsTheFountainAndFiresThirtyOneStarsAfterFiveSeconds) {
  TypeParam& c = this->light(this->candleTemplate());
  const uint64_t boomFrame = this->game.frame();
  EXPECT_TRUE(c.Fontan->isPlaying());
  const SoundSource& audio = *c.ShotAudio;
  EXPECT_FLOAT_EQ(audio.spatialBlend, 0.75f);
  EXPECT_FLOAT_EQ(audio.minDistance, 20.0f);
  EXPECT_FLOAT_EQ(audio.maxDistance, 90.0f);
  ASSERT_EQ(this->sounds("roar").size(), 1u);
  EXPECT_EQ(this->sounds("roar")[0]["path"], "Candle/Fitil");
  // Stops one frame short of the first shot, so the delay is checked from both sides.
  this->game.steps(this->framesFor(5.0) - 1);
  EXPECT_TRUE(this->starFrames().empty());
  // 31 stars need 30 gaps of 0.2 s, or 6 s, so this leaves about 4 s in which an extra star would
  // appear.
  this->game.steps(this->framesFor(10.0));
  const std::vector<uint64_t> frames = this->starFrames();
  ASSERT_EQ(frames.size(), 31u);
  EXPECT_EQ(int(frames[0] - boomFrame), this->framesFor(5.0));
  for (size_t k = 1; k < frames.size(); ++k) EXPECT_EQ(int(frames[k] - frames[k - 1]), this->framesFor(0.2));
  EXPECT_EQ(this->sounds("shot").size(), 31u);
  EXPECT_EQ(this->game.world.scheduler().runningSequences(), 0u);
}

TYPED_TEST(RomanCandleTest, StarsCycleOverTheSixTubesAndTheBurstsWithTheFlashAtEachTube) {
  TypeParam& c = this->light(this->candleTemplate());
  this->game.steps(this->framesFor(5.0) - 1);
  // Before each shot the muzzle flash stands at the tube the next star leaves from.
  std::vector<glm::vec3> flashAt;
  // Sampling starts one frame before the first shot and moves on by exactly one gap, so every
  // sample falls one frame before its star leaves.
  for (int k = 0; k < 31; ++k) {
    flashAt.push_back(c.ShotNew->node().localPosition());
    this->game.steps(this->framesFor(0.2));
  }
  const std::vector<SnaradRimSvBig*> stars = this->starsOf(c);
  ASSERT_EQ(stars.size(), 31u);
  // Tubes and bursts wrap independently: star 10 leaves tube 4 with burst 1.
  for (size_t k = 0; k < stars.size(); ++k) {
    const glm::vec3 tube = c.ShotsPos[k % 6];
    EXPECT_LT(glm::distance(stars[k]->node().localPosition(), tube), 1e-5f) << "star " << k;
    EXPECT_EQ(flashAt[k], tube) << "flash before star " << k;
    EXPECT_EQ(stars[k]->zaradcount, int(k % 3)) << "star " << k;
  }
  // Step already points at the next tube, which is tube 1 after 31 shots.
  EXPECT_EQ(c.Step, 31 % 6);
  EXPECT_EQ(this->trace.of("emitter_play", "path", "Candle/MuzzleFlash").size(), 31u);
}

TYPED_TEST(RomanCandleTest, WithAsManyBurstsAsStarsEveryStarHasItsOwn) {
  TypeParam& c = this->light(this->candleTemplate(std::vector<std::string>(31, "Untagged")));
  // The last star leaves at about 11 s, so 12 s cover the whole volley.
  this->game.steps(this->framesFor(12.0));
  const auto stars = this->starsOf(c);
  ASSERT_EQ(stars.size(), 31u);
  for (size_t k = 0; k < stars.size(); ++k) EXPECT_EQ(stars[k]->zaradcount, int(k));
}

TYPED_TEST(RomanCandleTest, StarsFlyTurnAndBurstWithTheReportOfTheirTag) {
  TypeParam& tmpl = this->candleTemplate();
  this->stars->SpeedMin = this->stars->SpeedMax = 15.0f;
  this->stars->Decel = 5.0f;
  this->stars->AngleMin = -20.0f;
  this->stars->AngleMax = 20.0f;
  this->stars->LifeTimeMin = this->stars->LifeTimeMax = 1.0f;
  tmpl.WaitMin = tmpl.WaitMax = 1.5f;  // one star bursts before the next leaves
  TypeParam& c = this->light(tmpl);
  this->game.steps(this->framesFor(5.0) + 1);  // the first star and its first frame
  const auto first = this->starsOf(c);
  ASSERT_EQ(first.size(), 1u);
  SnaradRimSvBig& star = *first[0];
  EXPECT_EQ(star.MultiplyRimSv.get(), static_cast<Component*>(&c));
  EXPECT_EQ(star.ZaradAudio.get(), c.ZaradAudio.get());
  EXPECT_TRUE(star.get<ParticleEmitter>()->isPlaying()) << "the launcher plays the trail";
  this->game.steps(this->framesFor(1.0));
  ASSERT_TRUE(star.boom);
  const glm::vec3 at = star.node().position();
  EXPECT_GT(at.y, 10.0f);
  Node* burst = c.node().findChild("Burst0");
  ASSERT_NE(burst, nullptr);
  EXPECT_LT(glm::distance(burst->position(), at), 1e-4f);
  // The burst and the puff are looked up under the candle, because they become its children and
  // not the star's.
  EXPECT_NE(c.node().findChild("Puff"), nullptr);
  EXPECT_FALSE(star.get<ParticleEmitter>()->system().isEmitting());
  // This ends about 9.5 s after Boom. Stars 1 and 2 left at 6.5 and 8 s and burst a second later,
  // while a star leaving at 9.5 s has not burst yet.
  this->game.steps(this->framesFor(3.5));  // stars 1 ("Tresk") and 2 ("Exp") have burst too
  std::vector<std::string> reports;
  for (const auto& e : this->trace.of("sound", "path", "Candle/ZaradAudio")) reports.push_back(e["clip"]);
  // Three bursts give only two sounds, so at least one of the tags is silent.
  EXPECT_EQ(reports, (std::vector<std::string>{"bang", "crackle"}));
  EXPECT_TRUE(bool(Ref<Node>(&star.node()))) << "stars never destroy themselves";
}

TYPED_TEST(RomanCandleTest, AStarWithoutFlightTimeBurstsAtTheTubeMouth) {
  TypeParam& tmpl = this->candleTemplate();
  this->stars->SpeedMin = this->stars->SpeedMax = 15.0f;
  this->stars->LifeTimeMin = this->stars->LifeTimeMax = 0.0f;
  TypeParam& c = this->light(tmpl);
  this->game.steps(this->framesFor(5.0) + 1);
  Node* burst = c.node().findChild("Burst0");
  ASSERT_NE(burst, nullptr);
  // The tube offset is local to the candle, so the candle's random turn is applied before
  // comparing in world space. A star speed of 15 does not shift the burst, as it comes before any
  // movement.
  EXPECT_LT(glm::distance(burst->position(), c.node().position() + c.node().rotation() * c.ShotsPos[0]), 1e-4f);
}

TEST(MultiplyRimSvBase, TheCandleIsItsOwnItemBase) {
  GameWorld game("MultiplyRimSvBase");
  Node& tmpl = game.world.createTemplateNode("Candle");
  tmpl.add<MultiplyRimSv>();
  fitil& f = game.world.createTemplateNode("Fitil", &tmpl).add<fitil>();
  game.world.createTemplateNode("FIT", &f.node()).add<MeshRenderer>();
  Node& n = game.world.instantiate(tmpl, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
  game.steps(1);
  MultiplyRimSv& c = *n.get<MultiplyRimSv>();
  // Looking up the base type must return the derived component itself, since no separate
  // Pyrotechnics was added.
  EXPECT_EQ(n.get<Pyrotechnics>(), &c);
  EXPECT_EQ(n.find("Fitil")->get<fitil>()->Pyro.get(), &c) << "its fuse finds it as the item";
  EXPECT_FLOAT_EQ(c._height, 10.0f);
  // No step follows the click, so only the inherited flag is covered and the template can do
  // without emitters and clips.
  c.onPointerClick();
  EXPECT_TRUE(c.activ);
  EXPECT_TRUE(c.type().isA("Pyrotechnics"));
}

}  // namespace
}  // namespace fw::test
