#pragma once
// Small hand-built templates for driving the aerial components frame by frame: named clips,
// emitter templates with a tag, and a world with a trace that outlives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content_world.h"
#include "game_world.h"
#include "platform/scene/node.h"

namespace fw::test {

class AerialFixture : public testing::Test {
 protected:
  AerialFixture() : game(testName()) { game.world.setTrace(&trace); }

  static std::string testName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string n = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : n)
      if (c == '/') c = '_';
    return n;
  }

  static SoundClipPtr clip(const std::string& name) {
    auto c = std::make_shared<SoundClip>();
    c->name = name;
    c->samples.assign(kAudioSampleRate / 20, int16_t(3277));
    return c;
  }
  static std::vector<SoundClipPtr> clips(const std::string& name) { return {clip(name)}; }

  // An emitter template that does not play by itself, carrying `tag`.
  ParticleEmitter& emitter(const std::string& name, const std::string& tag = "Untagged", float duration = 1.0f) {
    ParticleEmitter& e = *game.emitterTemplate(name, false).get<ParticleEmitter>();
    e.node().setTag(tag);
    e.config.main.duration = duration;
    e.config.main.looping = false;
    e.config.emission.rateOverTime = MinMaxCurve::constant(20.0f);
    return e;
  }

  Node& place(const Node& tmpl, const glm::vec3& at = glm::vec3(0.0f)) {
    return game.world.instantiate(tmpl, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  // Sound trace entries of one clip, in order.
  std::vector<nlohmann::json> sounds(const std::string& clipName) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : trace.of("sound"))
      if (e["clip"] == clipName) out.push_back(e);
    return out;
  }
  static float signedAngle(float a) { return a > 180.0f ? a - 360.0f : a; }
  int framesFor(double seconds) const { return int(seconds / GameWorld::kDt + 0.5); }

  MemoryTrace trace;  // outlives the world, which traces its teardown
  GameWorld game;
};

}  // namespace fw::test
