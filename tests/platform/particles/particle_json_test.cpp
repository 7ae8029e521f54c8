/*
 * Checks that particle effects can be read from JSON, written back without loss and rejected with
 * a useful message when malformed. The tests parse short texts or a fixture file into a
 * ParticleConfig and look at its fields, or compare whole configs. A table of bad inputs drives
 * one parameterized test, which also requires that a failed parse leaves the caller's config as it
 * was. The last test goes further and plays a parsed effect in a ParticleSystem until it has
 * stopped.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/particles/particle_json.h"
#include "platform/particles/particle_system.h"

namespace fw {
namespace {

// An empty object is valid: fields that are not given keep the values of a default-constructed
// config.
TEST(ParticleJson, EmptyObjectGivesDefaults) {
  ParticleConfig c;
  std::string err;
  ASSERT_TRUE(parseParticleConfigText("{}", c, &err)) << err;
  EXPECT_EQ(c, ParticleConfig{});
}

TEST(ParticleJson, CompactFormsParse) {
  // Covers the short spellings side by side: a plain number for a constant, a pair for a range, an
  // object with a curve, and colours as hex text or as component lists.
  const char* text = R"({
    "main": {"duration": 2, "looping": false, "startLifetime": [1.5, 2], "startSpeed": 8,
             "startSize": {"curve": [[0, 0.1], [1, 0.3]], "multiplier": 2},
             "startColor": ["#ff0000", [0, 0, 1, 0.5]], "gravityModifier": 0.3,
             "simulationSpace": "world", "maxParticles": 5000, "playOnAwake": false},
    "emission": {"rateOverTime": 0, "bursts": [{"count": [80, 120]}, {"time": 0.5, "count": 10, "cycles": 3, "interval": 0.1}]},
    "shape": {"type": "sphere", "radius": 0.2, "emitFrom": "surface"},
    "colorOverLifetime": {"color": {"color": [[0, "#ffffff"], [1, "#ff8000"]], "alpha": [[0, 1], [1, 0]]}},
    "sizeOverLifetime": {"size": [[0, 1], [1, 0]]},
    "velocityDamping": {"drag": 1.5},
    "textureSheet": {"columns": 4, "rows": 4, "startFrame": [0, 1]},
    "subEmitters": [{"trigger": "death", "emitter": {"emission": {"bursts": [{"count": 12}]}}, "inheritColor": true}],
    "renderer": {"mode": "stretched", "blend": "additive", "texture": "spark", "lengthScale": 2}
  })";
  ParticleConfig c;
  std::string err;
  ASSERT_TRUE(parseParticleConfigText(text, c, &err)) << err;
  EXPECT_FALSE(c.main.looping);
  EXPECT_EQ(c.main.startLifetime, MinMaxCurve::between(1.5f, 2.0f));
  EXPECT_EQ(c.main.startSpeed, MinMaxCurve::constant(8.0f));
  EXPECT_EQ(c.main.startSize.mode, MinMaxCurve::Mode::Curve);
  // Halfway along, the curve gives 0.2, and the multiplier of 2 makes it 0.4.
  EXPECT_FLOAT_EQ(c.main.startSize.evaluate(0.5f, 0.0f), 0.4f);
  EXPECT_EQ(c.main.startColor.mode, MinMaxGradient::Mode::TwoColors);
  // A six-digit hex colour carries no opacity, so alpha becomes 1; the component list supplies its
  // own 0.5.
  EXPECT_EQ(c.main.startColor.colorMin, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(c.main.startColor.colorMax, glm::vec4(0, 0, 1, 0.5f));
  EXPECT_EQ(c.main.simulationSpace, SimulationSpace::World);
  ASSERT_EQ(c.emission.bursts.size(), 2u);
  EXPECT_EQ(c.emission.bursts[0].countMin, 80);
  EXPECT_EQ(c.emission.bursts[0].countMax, 120);
  EXPECT_EQ(c.emission.bursts[1].cycles, 3);
  EXPECT_EQ(c.shape.type, EmitterShape::Sphere);
  // The text has no "enabled" key for this module: naming a module is enough to switch it on. The
  // same holds for the size, damping and texture sheet modules checked below.
  EXPECT_TRUE(c.colorOverLifetime.enabled);
  // Hex digits are read as sRGB and stored linear, so the 0x80 green of the last key must come
  // back as srgbToLinear(128 / 255), not as 128 / 255.
  EXPECT_NEAR(c.colorOverLifetime.color.evaluate(1.0f).g, srgbToLinear(128.0f / 255.0f), 1e-6f);
  EXPECT_TRUE(c.sizeOverLifetime.enabled);
  EXPECT_TRUE(c.velocityDamping.enabled);
  EXPECT_TRUE(c.textureSheet.enabled);
  ASSERT_EQ(c.subEmitters.size(), 1u);
  // The nested emitter is read by the same rules as the outer one, and a single count also sets
  // the upper bound.
  EXPECT_EQ(c.subEmitters[0].config.emission.bursts[0].countMax, 12);
  EXPECT_TRUE(c.subEmitters[0].inheritColor);
  EXPECT_EQ(c.renderer.mode, BillboardMode::Stretched);
  EXPECT_EQ(c.renderer.texture, "spark");
}

TEST(ParticleJson, StartColourGradientAndModuleSwitch) {
  ParticleConfig c;
  std::string err;
  // A gradient needs its own wrapper object, since a plain pair already means two colours to
  // choose between. In the second module an explicit "enabled": false must win over the module
  // being named.
  ASSERT_TRUE(parseParticleConfigText(
      R"({"main": {"startColor": {"gradient": {"color": [[0, [1, 0, 0]], [1, [0, 1, 0]]]}}},
          "colorOverLifetime": {"enabled": false, "color": {}}})",
      c, &err))
      << err;
  EXPECT_EQ(c.main.startColor.mode, MinMaxGradient::Mode::Gradient);
  // Halfway from red to green each contributes 0.5, and with no alpha keys the opacity is 1.
  EXPECT_EQ(c.main.startColor.evaluate(0.5f, 0.0f), glm::vec4(0.5f, 0.5f, 0, 1));
  EXPECT_FALSE(c.colorOverLifetime.enabled);
}

// Sets fields away from their defaults in many modules, since a field that the writer forgot would
// go unnoticed if it held the default. A setting added to the format should get a value here too.
TEST(ParticleJson, WritesWhatItReads) {
  ParticleConfig c;
  c.main.startLifetime = MinMaxCurve::between(0.2f, 0.25f);
  c.main.startColor = MinMaxGradient::overTime(ColorGradient::twoColors({1, 0, 0, 1}, {0, 0, 1, 0}));
  c.main.startSize = MinMaxCurve::overTime(Curve::linear(0.5f, 1.0f), 3.0f);
  c.emission.bursts = {{0.1f, 3, 9, 2, 0.2f}};
  c.shape.type = EmitterShape::Box;
  c.shape.boxSize = {1, 2, 3};
  c.shape.rotation = {-90, 0, 0};
  c.colorOverLifetime.enabled = true;
  c.colorOverLifetime.color.alphaKeys = {{0, 1}, {1, 0}};
  c.sizeOverLifetime.enabled = true;
  c.sizeOverLifetime.size = Curve::linear(1, 0);
  c.textureSheet.enabled = true;
  c.textureSheet.columns = 4;
  c.textureSheet.startFrame = MinMaxCurve::constant(0.25f);
  ParticleSubEmitter s;
  s.trigger = SubEmitterTrigger::Birth;
  s.config.main.startSpeed = MinMaxCurve::constant(0.0f);
  s.inheritVelocity = 0.3f;
  c.subEmitters.push_back(s);
  c.renderer.blend = BlendMode::Alpha;
  nlohmann::json j = particleConfigToJson(c);
  ParticleConfig back;
  std::string err;
  // The written JSON is printed on failure, which shows whether the writer or the reader lost the
  // value.
  ASSERT_TRUE(parseParticleConfig(j, back, &err)) << err << "\n" << j.dump(2);
  EXPECT_EQ(back, c) << j.dump(2);
  // back still holds the effect from the first round, so equality with the defaults also shows
  // that nothing of it survives a second parse.
  ASSERT_TRUE(parseParticleConfig(particleConfigToJson(ParticleConfig{}), back, &err)) << err;
  EXPECT_EQ(back, ParticleConfig{});
}

// One table row: a malformed text and the part of the error message it must produce.
struct BadInput {
  const char* json;
  const char* message;  // expected substring, starting with the field path
};

class ParticleJsonErrors : public ::testing::TestWithParam<BadInput> {};

// Runs once per table row. The message is matched as a substring, so a row may give only its
// beginning and leave the rest of the wording free.
TEST_P(ParticleJsonErrors, NameTheFieldPath) {
  ParticleConfig c;
  // A value that no row sets and that differs from the default, so both a partial write and a
  // reset of the config would show up.
  c.main.duration = 123.0f;  // untouched on failure
  std::string err;
  EXPECT_FALSE(parseParticleConfigText(GetParam().json, c, &err));
  EXPECT_NE(err.find(GetParam().message), std::string::npos) << "got: " << err;
  EXPECT_FLOAT_EQ(c.main.duration, 123.0f);
}

// Paths join fields with dots and give list positions in brackets, counted from zero. For gradient
// keys 0.5 and then 0.2, the fault lies in the second key's time, hence color[1][0]. Errors in a
// nested emitter carry the outer path in front, as in subEmitters[0].emitter.main.startSpeed.
// Misspelt names are matched to the closest known field, and faults of the document as a whole are
// reported at (root). A new check in the parser needs a row here.
INSTANTIATE_TEST_SUITE_P(
    Table, ParticleJsonErrors,
    ::testing::Values(
        BadInput{R"({"main": {"startSpeed": "fast"}})",
                 R"(main.startSpeed: expected number, [min, max] or {"curve": [[t, v], ...]})"},
        BadInput{R"({"main": {"startSpeed": [1, 2, 3]}})", "main.startSpeed: expected number"},
        BadInput{R"({"main": {"startLifetime": [2, 1]}})", "main.startLifetime: [min, max] with max < min"},
        BadInput{R"({"main": {"startLifetime": -1}})", "main.startLifetime: must be >= 0"},
        BadInput{R"({"main": {"duration": 0}})", "main.duration: must be >= 0.001"},
        BadInput{R"({"main": {"looping": 1}})", "main.looping: expected true or false"},
        BadInput{R"({"main": {"simulationSpace": "galaxy"}})",
                 R"(main.simulationSpace: unknown value "galaxy"; expected one of "local", "world")"},
        BadInput{R"({"main": {"maxParticles": 1.5}})", "main.maxParticles: expected integer"},
        BadInput{R"({"main": {"startSped": 3}})", R"(main.startSped: unknown field (did you mean "startSpeed"?))"},
        BadInput{R"({"mian": {}})", R"(mian: unknown field (did you mean "main"?))"},
        BadInput{R"({"main": {"startColor": "#ff00"}})", "main.startColor: expected a colour"},
        BadInput{R"({"main": {"startColor": "#gg0000"}})", "main.startColor: bad hex digit"},
        BadInput{R"({"main": {"startColor": {"gradient": {"color": [[0.5, "#fff000"], [0.2, "#000000"]]}}}})",
                 "main.startColor.gradient.color[1][0]: key times must ascend"},
        BadInput{R"({"emission": {"bursts": [{"count": 5}, {"count": -2}]}})", "emission.bursts[1].count: must be in [0"},
        BadInput{R"({"emission": {"bursts": [{"count": "lots"}]}})",
                 "emission.bursts[0].count: expected integer >= 0 or [min, max]"},
        BadInput{R"({"emission": {"bursts": {"count": 5}}})", "emission.bursts: expected [{"},
        BadInput{R"({"emission": {"rateOverTime": {"curve": [[0, 1], [1.5, 2]]}}})",
                 "emission.rateOverTime.curve[1][0]: must be in [0, 1]"},
        BadInput{R"({"shape": {"type": "torus"}})", R"(shape.type: unknown value "torus")"},
        BadInput{R"({"shape": {"angle": 120}})", "shape.angle: must be in [0, 90]"},
        BadInput{R"({"shape": {"boxSize": [1, 2]}})", "shape.boxSize: expected [x, y, z]"},
        BadInput{R"({"sizeOverLifetime": {"size": 2}})", "sizeOverLifetime.size: expected a curve"},
        BadInput{R"({"textureSheet": {"columns": 0}})", "textureSheet.columns: must be in [1, 256]"},
        BadInput{R"({"textureSheet": {"startFrame": 1.5}})", "textureSheet.startFrame: must be in [0, 1]"},
        BadInput{R"({"renderer": {"blend": "multiply"}})", R"(renderer.blend: unknown value "multiply")"},
        BadInput{R"({"subEmitters": [{"emitter": {}}]})", "subEmitters[0].trigger: missing"},
        BadInput{R"({"subEmitters": [{"trigger": "death", "emitter": {"main": {"startSpeed": null}}}]})",
                 "subEmitters[0].emitter.main.startSpeed: expected number"},
        BadInput{R"({"subEmitters": [{"trigger": "sometimes", "emitter": {}}]})", "subEmitters[0].trigger: unknown value"},
        BadInput{R"([1, 2])", "(root): expected an object"},
        BadInput{R"({"main": {)", "(root): JSON syntax error"}));

}  // namespace
}  // namespace fw

namespace fw {
namespace {

// A hand-authored effect of the kind data/fx holds: a peony with trails and a death crackle.
TEST(ParticleJson, AuthoredEffectParsesAndPlaysToTheEnd) {
  // The fixture directory comes from a macro that the build must define.
  std::ifstream in(std::string(FW_PARTICLE_FIXTURES) + "/peony_burst.json");
  ASSERT_TRUE(in) << "fixture missing";
  std::stringstream text;
  text << in.rdbuf();
  ParticleConfig c;
  std::string err;
  ASSERT_TRUE(parseParticleConfigText(text.str(), c, &err)) << err;
  ASSERT_EQ(c.subEmitters.size(), 2u);
  // A fixed seed keeps the random draws, and so the peaks checked below, the same from run to run.
  ParticleSystem ps(c, 2024);
  EXPECT_TRUE(ps.isStopped());
  ps.play();
  int peak = 0, peakTrail = 0, peakCrackle = 0;
  // At most 240 frames of 1/60 s, that is 4 s. The loop leaves early once the system has stopped,
  // but not before the first frame has been simulated.
  for (int frame = 0; frame < 240 && !(frame > 0 && ps.isStopped()); ++frame) {
    ps.simulate(1.0f / 60.0f, glm::translate(glm::mat4(1.0f), glm::vec3(0, 30, 0)));
    // The three populations peak at different times, so each maximum is tracked on its own; the
    // counts at the end would all be zero.
    peak = std::max(peak, ps.liveCount());
    // Sub-emitters are addressed by their order in the fixture: trails first, crackle second.
    // Reordering them there would break these checks.
    peakTrail = std::max(peakTrail, ps.subEmitter(0).liveCount());
    peakCrackle = std::max(peakCrackle, ps.subEmitter(1).liveCount());
  }
  EXPECT_GE(peak, 140);
  EXPECT_LE(peak, 160);
  // The limits on trails and crackle are only lower bounds: they show that both sub-emitters
  // really fired, without fixing their exact numbers.
  EXPECT_GT(peakTrail, 1000);
  EXPECT_GT(peakCrackle, 50);
  EXPECT_TRUE(ps.isStopped());  // burst, trails and crackle all over within 4 s
}

}  // namespace
}  // namespace fw
