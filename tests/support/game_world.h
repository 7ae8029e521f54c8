#pragma once
// A small headless world for driving the system's components frame by frame: fixed frame
// time, fixed seed, a silent audio backend, a portrait screen, touch input and preferences in a
// temporary folder.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/effects/particle_emitter.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/point_light.h"
#include "platform/graphics/screen.h"
#include "platform/input/touch_input.h"
#include "platform/scene/world.h"
#include "platform/sound/sound_source.h"
#include "platform/storage/preferences.h"
#include "temp_folder.h"

namespace fw::test {

// Records the frames in which its by-name methods were called (an effect's start operation).
class Recorder : public Component {
  FW_COMPONENT(Recorder)
 public:
  std::vector<uint64_t> boomFrames;
  void Boom() { boomFrames.push_back(world().clock().frameCount()); }
};
inline void Recorder::reflect(TypeBuilder<Recorder>& t) {
  t.base<Component>();
  t.method("Boom", &Recorder::Boom);
}

class GameWorld {
 public:
  static constexpr double kDt = 1.0 / 60.0;

  explicit GameWorld(const std::string& name, uint64_t seed = 1234) : world(seed) {
    dir = fw::test::tempPath("game_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    world.clock().setFixedFrameTime(kDt);
    world.setService(std::make_shared<Screen>(Screen{1080, 1920}));
    world.setService(std::make_shared<TouchInput>());
    world.setService(std::make_shared<Preferences>(dir / "prefs"));
    world.addSystem(stepParticles);
    world.addSystem(stepAudio);
  }
  ~GameWorld() { std::filesystem::remove_all(dir); }

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step();
  }
  uint64_t frame() const { return world.clock().frameCount(); }
  TouchInput& touch() { return *world.service<TouchInput>(); }
  Preferences& prefs() { return *world.service<Preferences>(); }
  void reopenPrefs() { world.setService(std::make_shared<Preferences>(dir / "prefs")); }

  // An emitter template that does not start by itself; the fire also carries a light on its
  // second child, as fuse fire templates do.
  Node& emitterTemplate(const std::string& name, bool withLight) {
    Node& n = world.createTemplateNode(name);
    ParticleEmitter& e = n.add<ParticleEmitter>();
    e.config.main.playOnAwake = false;
    e.config.main.startLifetime = MinMaxCurve::constant(0.3f);
    e.config.emission.rateOverTime = MinMaxCurve::constant(100.0f);
    if (withLight) {
      world.createTemplateNode("glow", &n);
      world.createTemplateNode("light", &n).add<PointLight>();
    }
    return n;
  }

  // A second of looping hiss for fuse sound sources.
  static SoundClipPtr hissClip() {
    auto c = std::make_shared<SoundClip>();
    c->name = "hiss";
    c->samples.assign(kAudioSampleRate, int16_t(3277));
    c->loopable = true;
    return c;
  }
  static SoundSource& addHiss(Node& n) {
    SoundSource& s = n.add<SoundSource>();
    s.clip = hissClip();
    s.loop = true;
    return s;
  }

  World world;
  std::filesystem::path dir;
};

}  // namespace fw::test
