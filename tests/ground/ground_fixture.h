#pragma once
// Builders for small firecracker items: a root with a body mesh (three material slots), a
// level first child, a sound source, and emitter, light and ground-mark templates.
#include <memory>
#include <string>

#include "content_world.h"
#include "game_world.h"
#include "platform/graphics/decal.h"
#include "platform/scene/node.h"

namespace fw::test {

class GroundFixture : public testing::Test {
 protected:
  static SoundClipPtr clip(const std::string& name) {
    auto c = std::make_shared<SoundClip>();
    c->name = name;
    c->samples.assign(kAudioSampleRate / 10, int16_t(3277));
    return c;
  }

  // An emitter template that does not play by itself, lifetime `life` (upper constant).
  ParticleEmitter& emitter(const std::string& name, float life = 0.3f, float duration = 5.0f, bool looping = true) {
    ParticleEmitter& e = *game.emitterTemplate(name, false).get<ParticleEmitter>();
    e.config.main.startLifetime = MinMaxCurve::between(life * 0.5f, life);
    e.config.main.duration = duration;
    e.config.main.looping = looping;
    return e;
  }
  Node& markTemplate() {
    Node& n = game.world.createTemplateNode("Mark");
    n.setTag("Exp");
    n.add<Decal>();
    return n;
  }
  PointLight& lightTemplate() {
    PointLight& l = game.world.createTemplateNode("Flash").add<PointLight>();
    l.intensity = 0.0f;
    return l;
  }
  // Root { body mesh with 3 materials, sound source } └─ Shadow └─ Second
  Node& itemTemplate(const std::string& name) {
    Node& root = game.world.createTemplateNode(name);
    MeshRenderer& body = root.add<MeshRenderer>();
    for (int i = 0; i < 3; ++i) body.materials.push_back(std::make_shared<Material>());
    root.add<SoundSource>();
    game.world.createTemplateNode("Shadow", &root);
    game.world.createTemplateNode("Second", &root).add<SoundSource>();
    return root;
  }
  // A child emitter of a template, not playing by itself.
  ParticleEmitter& childEmitter(Node& parent, const std::string& name, float duration = 5.0f, bool looping = true) {
    ParticleEmitter& e = game.world.createTemplateNode(name, &parent).add<ParticleEmitter>();
    e.config.main.playOnAwake = false;
    e.config.main.startLifetime = MinMaxCurve::constant(0.2f);
    e.config.main.duration = duration;
    e.config.main.looping = looping;
    return e;
  }
  Node& place(const Node& tmpl, const glm::vec3& at = {0.0f, 0.0f, 0.0f}) {
    return game.world.instantiate(tmpl, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  std::vector<Node*> marks() { return game.world.findAllByTag("Exp"); }
  static float signedAngle(float a) { return a > 180.0f ? a - 360.0f : a; }

  void SetUp() override { game.world.setTrace(&trace); }

  MemoryTrace trace;  // outlives the world, which traces its teardown
  GameWorld game{"ground"};
};

}  // namespace fw::test
