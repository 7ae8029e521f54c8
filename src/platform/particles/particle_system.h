#pragma once
// The CPU particle simulation of one emitter and the sub-emitter systems it owns. It knows
// nothing of the scene graph: the owner passes the emitter's world matrix to each call.
//
// Frame order per simulate(dt): sub-emitter children advance their own particles; this
// system's particles advance (gravity, drag) and die; deaths start death sub-emitters; new
// particles are born (each with the part of the step it has already lived); live particles
// feed birth sub-emitters along the path they moved this step.
//
// Determinism: everything random comes from the system's own generator, seeded by `seed`;
// the same seed, configuration, dt sequence and matrices give bit-identical state.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/particles/particle_config.h"
#include "platform/particles/particle_emission.h"
#include "platform/particles/particle_random.h"
#include "platform/particles/particle_storage.h"
#include "platform/render/draw_list.h"

namespace fw {

class ParticleSystem {
 public:
  explicit ParticleSystem(ParticleConfig config = {}, uint64_t seed = 1);
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;
  ParticleSystem(ParticleSystem&&) = default;  // (a template clone makes a fresh one from the config)
  ParticleSystem& operator=(ParticleSystem&&) = default;

  // Starts emission, or restarts it from the beginning of the duration (start delay drawn
  // again, bursts armed again). Live particles are kept.
  void play();
  // Stops emission; live particles finish their lives (and their sub-emitters keep going).
  void stop();
  // Removes every live particle, including the sub-emitters' (emission state unchanged).
  void clear();

  // From play() until stop(), or (not looping) until the duration has passed and the last
  // particle, sub-emitters' included, has died.
  bool isPlaying() const;
  // Not playing and nothing alive.
  bool isStopped() const { return !isPlaying() && !anyAlive(); }
  // Emission is running (playing and within the duration, start delay included).
  bool isEmitting() const { return playing_ && emitting_; }

  int liveCount() const { return store_.size(); }
  int liveCountWithSubEmitters() const;

  void simulate(float dt, const glm::mat4& worldFromEmitter);

  // Replaces batch.instances with this system's live particles (world space) and sets the
  // batch's renderer settings. Keeping one batch per emitter across frames avoids reallocating.
  void writeInstances(ParticleBatch& batch, const glm::mat4& worldFromEmitter) const;
  // Adds one batch for this system and one per sub-emitter system that has live particles.
  void writeAllInstances(DrawList& list, const glm::mat4& worldFromEmitter) const;
  // Widens [lo, hi] to take in the centre of every live particle, the sub-emitters' too, in
  // world space; false (and the box left alone) when none lives.
  bool growBounds(const glm::mat4& worldFromEmitter, glm::vec3& lo, glm::vec3& hi) const;

  // The configuration, mutable between (and during) plays: changes to start values apply to
  // particles born afterwards; changes to over-lifetime modules apply at once.
  // main() and emission() are free to call every frame; the other mutable accessors make the
  // next step rebuild the over-lifetime tables (and config() the sub-emitter list check).
  const ParticleConfig& config() const { return config_; }
  ParticleConfig& config() { tablesDirty_ = subsDirty_ = true; return config_; }
  ParticleConfig::MainModule& main() { return config_.main; }
  ParticleConfig::EmissionModule& emission() { return config_.emission; }
  ParticleConfig::ColorOverLifetimeModule& colorOverLifetime() { tablesDirty_ = true; return config_.colorOverLifetime; }
  ParticleConfig::SizeOverLifetimeModule& sizeOverLifetime() { tablesDirty_ = true; return config_.sizeOverLifetime; }
  ParticleConfig::TextureSheetModule& textureSheet() { tablesDirty_ = true; return config_.textureSheet; }
  void setConfig(ParticleConfig c) { config() = std::move(c); }

  // Thins births under a frame budget: `budget` (0, 1] is the share kept overall, taken mostly
  // from the systems of small sparks and of smoke (keptShareOfBirths); it reaches the sub-emitters.
  // Live particles are untouched, so a change shows only as later bursts grow sparser.
  void setEmissionBudget(float budget);
  float emissionBudget() const { return budget_; }

  // Reseeds this system and its sub-emitters.
  void setSeed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  // Seconds since play() (start delay included).
  double time() const { return time_; }

  // Sub-emitter systems in the order of config().subEmitters (rebuilt after a change to that
  // list at the next simulate()).
  int subEmitterCount() const { return int(subs_.size()); }
  const ParticleSystem& subEmitter(int i) const { return *subs_[size_t(i)]; }
  ParticleSystem& subEmitter(int i) { return *subs_[size_t(i)]; }

  // Raw particle state, for tests and the inspector.
  const ParticleStorage& particles() const { return store_; }

  // Hash of the whole state (particles, time, generators, sub-emitters), for determinism tests.
  uint64_t stateHash() const;

 private:
  struct SpawnParams {
    glm::mat4 shapeToSim{1.0f};  // the shape's frame in simulation space
    glm::vec3 addVelocity{0.0f};
    glm::vec4 colorMul{1.0f};
    float sizeMul = 1.0f;
    float emitterT = 0.0f;  // normalised time for start values given as curves
  };
  // A death sub-emitter running at a fixed point since the death of its parent particle.
  struct DeathInstance {
    glm::vec3 position;  // child simulation space
    glm::vec3 velocity;  // inherited, child simulation space
    glm::vec4 color;
    float size;
    double time;  // seconds since the death
    float accum;
    int sub;
  };
  // Over-lifetime tables: entry k holds the value at normalised age k / kLut; a particle reads
  // the nearest entry (a step of 1/256 of its life, below what the eye sees in a fade).
  static constexpr int kLut = 256;
  // Instances of room a draw batch keeps beyond its share for growth (see writeInstances).
  static constexpr size_t kBatchSlack = 64;

  ParticleSystem(ParticleConfig config, uint64_t seed, bool isSubEmitter);
  void bakeTables() const;
  void syncSubEmitters();
  bool anyAlive() const;
  glm::vec3 gravityInSimSpace(const glm::mat4& worldFromEmitter) const;
  float dampingFactor(float dt) const;

  void integrate(float dt, const glm::vec3& gravity, float damping);
  void killDead(const glm::mat4& worldFromEmitter);
  void emitOwn(float dt, const glm::mat4& worldFromEmitter);
  void runBirthSubEmitters(float dt, int firstNew, const glm::mat4& worldFromEmitter);
  void runDeathInstances(float dt, const glm::mat4& worldFromEmitter);
  // Where a child particle born at a point (child simulation space) has its shape: the part of
  // the matrix that does not depend on the point, made once per step.
  struct ChildFrame {
    glm::vec4 rotated[4];  // the shape matrix's columns turned into the child's frame
    float w[4];            // the shape matrix's bottom row
    glm::mat4 at(const glm::vec3& p) const;
  };
  ChildFrame childFrame(const ParticleSystem& child, const glm::mat4& worldFromEmitter) const;
  // What a sub-emitter's births in this step share, whichever instance emits them: made once
  // per step, not once per parent particle.
  struct ChildStep {
    glm::vec3 gravity;    // child simulation space
    bool followDuration;  // start values read the time in the child's duration
  };
  ChildStep childStep(const ParticleSystem& child, const glm::mat4& worldFromEmitter) const;
  // Births of one sub-emitter instance over [t0, t1) of its own time, at points given by where(t),
  // with the start values makeBase() gives (called only when something is born).
  template <typename Where, typename Base>
  void spawnFromInstance(ParticleSystem& child, double t0, double t1, float& accum, Where&& where, Base&& makeBase,
                         const ChildStep& step);
  // The same for births of a rate alone already counted (r), t1 the end of the instance's step.
  template <typename Where, typename Base>
  void spawnRateBirths(ParticleSystem& child, const RateBirths& r, double t1, Where&& where, Base&& makeBase,
                       const ChildStep& step);
  void spawn(const SpawnParams& p, float age, const glm::vec3& gravity);
  // Grows storage once for a known number of births (capped by maxParticles).
  void reserveFor(int64_t births);
  void startDeathInstances(int i, const glm::mat4& worldFromEmitter, const glm::mat4& emitterFromWorld);
  // A start value: a draw when random (the same sum as MinMaxCurve::evaluate), and no call for
  // the two modes every birth takes.
  [[gnu::always_inline]] float sample(const MinMaxCurve& c, float t) {
    if (c.mode == MinMaxCurve::Mode::RandomBetween) return c.min + (c.max - c.min) * rng_.unit();
    return c.mode == MinMaxCurve::Mode::Constant ? c.max : c.evaluate(t, 0.0f);
  }
  glm::vec4 currentColor(int i) const;
  float currentSize(int i) const;

  enum ColorMode { kUniformColor, kUniformColorTimesTable, kParticleColor, kParticleColorTimesTable };
  template <class Halves, bool Stream, bool Local, int Color, bool Size, bool Sheet>
  void writeRange(ParticleInstance* out, const glm::mat4& worldFromEmitter) const;
  friend struct ParticleWriters;

  ParticleConfig config_;
  uint64_t seed_;
  ParticleRng rng_;
  ParticleStorage store_;
  bool isSub_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  double time_ = 0.0;
  float delay_ = 0.0f;
  float rateAccum_ = 0.0f;
  float budget_ = 1.0f;
  float kept_ = 1.0f;  // the share of births kept under budget_
  glm::mat4 prevWorld_{1.0f};
  bool hasPrev_ = false;
  std::vector<EmitEvent> events_;  // scratch, reused
  std::vector<DeathInstance> deaths_;

  // Derived from config_ on demand (after a mutable access).
  mutable bool tablesDirty_ = true;
  bool subsDirty_ = true;
  mutable std::array<glm::vec4, kLut + 1> colorLut_{};
  mutable std::array<float, kLut + 1> sizeLut_{};
  mutable std::array<float, kLut + 1> frameLut_{};
  // colorLut_ × a uniform start colour, as the instances' half floats,
  mutable std::array<std::array<uint16_t, 4>, kLut + 1> scaledColorHalves_{};
  mutable glm::vec4 scaledColorFor_{0.0f};                     // made for this colour (kept while
  mutable bool scaledColorValid_ = false;                      // the colour and tables stay)
  mutable glm::mat4 shapeMatrix_{1.0f};
  std::vector<std::unique_ptr<ParticleSystem>> subs_;
  std::vector<SubEmitterTrigger> subTriggers_;  // what subs_ were built for
  std::vector<int> birthSubs_, deathSubs_;       // indices into subs_
};

}  // namespace fw
