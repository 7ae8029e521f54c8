/*
 * Hosts a particle system on a scene node. The system is built from the config when first needed
 * and then kept, and the control calls and module accessors go through it. stepParticles advances
 * the emitters and destroys the nodes of finished one-off effects, while drawParticles adds live
 * particles to the draw list. Both pass over emitters that have no system or sit on an inactive
 * node.
 */
#include "platform/effects/particle_emitter.h"

#include <utility>

#include "platform/particles/particle_json.h"
#include "platform/render/draw_list.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void FieldTraits<ParticleConfig>::read(ParticleConfig& v, const nlohmann::json& j, RefResolver&) {
  std::string error;
  if (!parseParticleConfig(j, v, &error)) throw DataError(error);
}

nlohmann::json FieldTraits<ParticleConfig>::write(const ParticleConfig& v) { return particleConfigToJson(v); }

ParticleEmitter::ParticleEmitter() = default;
ParticleEmitter::~ParticleEmitter() = default;

void ParticleEmitter::reflect(TypeBuilder<ParticleEmitter>& t) {
  t.base<Component>();
  t.field("config", &ParticleEmitter::config);
  t.field("destroyWhenDone", &ParticleEmitter::destroyWhenDone);
  t.method("Play", &ParticleEmitter::play);
  t.method("Stop", &ParticleEmitter::stop);
}

// Builds the system on the first call and returns the same one afterwards. That first call takes
// two numbers from the world's generator, so creating emitters in another order changes their
// seeds.
ParticleSystem& ParticleEmitter::system() {
  if (!system_) {
    // Seeded from the world's generator, so a seeded run repeats bit for bit.
    const uint64_t seed = (uint64_t(world().random().nextU32()) << 32) | world().random().nextU32();
    system_ = std::make_unique<ParticleSystem>(config, seed);
  }
  return *system_;
}

void ParticleEmitter::onCreate() {
  system();
  if (config.main.playOnAwake) play();
}

void ParticleEmitter::play() {
  system().play();
  // Never cleared: stepParticles needs it to tell an emitter that has finished from one that was
  // never started.
  played_ = true;
  if (world().tracing()) {
    // How long its own particles can show, for checks from outside (looping: until stopped).
    const ParticleConfig::MainModule& m = std::as_const(system()).config().main;
    // A delay of up to 0.5, a duration of 2 and lifetimes of up to 1.5 give 4; a looping emitter
    // gives -1.
    const double life = m.looping ? -1.0 : double(m.startDelay.max + m.duration + m.startLifetime.max);
    const glm::vec3 p = node().position();
    world().trace("emitter_play", {{"path", node().path()}, {"pos", {p.x, p.y, p.z}}, {"life", life}});
  }
}

void ParticleEmitter::stop() {
  system().stop();
  if (world().tracing()) world().trace("emitter_stop", {{"path", node().path()}});
}

// The queries do not build the system: before it exists they answer not playing, stopped and zero
// particles.
bool ParticleEmitter::isPlaying() const { return system_ && system_->isPlaying(); }
bool ParticleEmitter::isStopped() const { return !system_ || system_->isStopped(); }
int ParticleEmitter::liveCount() const { return system_ ? system_->liveCountWithSubEmitters() : 0; }
ParticleConfig::MainModule& ParticleEmitter::main() { return system().main(); }
ParticleConfig::EmissionModule& ParticleEmitter::emission() { return system().emission(); }
ParticleConfig::TextureSheetModule& ParticleEmitter::textureSheet() { return system().textureSheet(); }
ParticleConfig::ColorOverLifetimeModule& ParticleEmitter::colorOverLifetime() { return system().colorOverLifetime(); }

void stepParticles(World& world) {
  const float dt = world.clock().dt();
  const ParticleBudget* budget = world.service<ParticleBudget>();
  for (ParticleEmitter* e : world.componentsOf<ParticleEmitter>()) {
    // Particles on an inactive node freeze: they do not age, and destroyWhenDone waits until the
    // node is active again.
    if (!e->system_ || !e->node().activeInHierarchy()) continue;
    if (budget) e->system_->setEmissionBudget(budget->share);
    e->system_->simulate(dt, e->node().worldMatrix());
    if (e->destroyWhenDone && e->played_ && e->system_->isStopped()) world.destroy(e->node());
  }
}

void drawParticles(World& world, const Camera&, DrawList& out) {
  for (ParticleEmitter* e : world.componentsOf<ParticleEmitter>()) {
    // The count includes sub-emitters, so an emitter whose own particles have all died still draws
    // those of its children.
    if (!e->system_ || !e->node().activeInHierarchy() || e->system_->liveCountWithSubEmitters() == 0) continue;
    e->system_->writeAllInstances(out, e->node().worldMatrix());
  }
}

}  // namespace fw
