#pragma once
#include <memory>

#include "platform/particles/particle_config.h"
#include "platform/particles/particle_system.h"
#include "platform/scene/component.h"

namespace fw {

template <>
struct FieldTraits<ParticleConfig> {
  static void read(ParticleConfig& v, const nlohmann::json& j, RefResolver&);
  static nlohmann::json write(const ParticleConfig& v);
};

class World;
class Camera;
struct DrawList;

// A particle emitter on a node: its configuration from scene data, and the running system,
// made when the node is created and seeded from the world's generator so runs repeat.
class ParticleEmitter : public Component {
  FW_COMPONENT(ParticleEmitter)
 public:
  ParticleEmitter();
  ~ParticleEmitter() override;

  ParticleConfig config;
  // Destroy the node once the emitter has played and everything it made has died, so that
  // one-off effects do not pile up in long shows.
  bool destroyWhenDone = false;

  void play();
  void stop();
  bool isPlaying() const;
  bool isStopped() const;
  int liveCount() const;

  // The running system's main module (start values take effect for later particles).
  ParticleConfig::MainModule& main();
  ParticleConfig::EmissionModule& emission();
  ParticleConfig::TextureSheetModule& textureSheet();
  ParticleConfig::ColorOverLifetimeModule& colorOverLifetime();
  ParticleSystem& system();

  void onCreate() override;
  uint64_t runtimeStateHash() const override { return system_ ? system_->stateHash() : 0; }

 private:
  friend void stepParticles(World&);
  friend void drawParticles(World&, const Camera&, DrawList&);
  std::unique_ptr<ParticleSystem> system_;
  bool played_ = false;
};

// A world service that thins particle births while frames are too slow: the share of births
// kept overall (ParticleSystem::setEmissionBudget). Without it every birth happens.
struct ParticleBudget {
  float share = 1.0f;
};

// Once per frame after the scheduler: advances every active emitter.
void stepParticles(World& world);
// Adds the live particles to a frame's draw list.
void drawParticles(World& world, const Camera& camera, DrawList& out);

}  // namespace fw
