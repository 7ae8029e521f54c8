#include "platform/particles/particle_system.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/core/matrix_product.h"
#include "platform/particles/particle_simd.h"

namespace fw {

namespace {

constexpr float kGravity = 9.81f;

bool isLocal(const ParticleConfig& c) { return c.main.simulationSpace == SimulationSpace::Local; }

// Where a point or direction in one system's simulation space lies in another's.
struct SpaceMap {
  glm::mat4 m{1.0f};
  bool identity = true;
  glm::vec3 point(const glm::vec3& p) const { return identity ? p : glm::vec3(m * glm::vec4(p, 1.0f)); }
  // Uses the upper 3x3 part, so a velocity is rotated and scaled but not shifted by the emitter's
  // position.
  glm::vec3 vector(const glm::vec3& v) const { return identity ? v : glm::mat3(m) * v; }
};

// Whether a particle's start values depend on when in the emitter's duration it is born (a
// start value given as a curve over the duration); if not, that time need not be worked out.
bool startValuesFollowDuration(const ParticleConfig& c) {
  const auto curve = [](const MinMaxCurve& v) { return v.mode == MinMaxCurve::Mode::Curve; };
  const auto& m = c.main;
  return curve(m.startLifetime) || curve(m.startSpeed) || curve(m.startSize) || curve(m.startRotation) ||
         m.startColor.mode == MinMaxGradient::Mode::Gradient || (c.textureSheet.enabled && curve(c.textureSheet.startFrame));
}

// Equal spaces give the identity flag, so points pass through without a matrix multiply or its
// rounding. Otherwise one system is local and the other is world, and a single matrix covers the
// change.
SpaceMap mapBetween(bool fromLocal, bool toLocal, const glm::mat4& worldFromEmitter, const glm::mat4& emitterFromWorld) {
  if (fromLocal == toLocal) return {};
  return {fromLocal ? worldFromEmitter : emitterFromWorld, false};
}

}  // namespace

// Playing starts here and not in the constructor it delegates to, because that one also builds
// children. A child waits for its parent to spawn into it, whatever its own playOnAwake says.
ParticleSystem::ParticleSystem(ParticleConfig config, uint64_t seed) : ParticleSystem(std::move(config), seed, false) {
  if (config_.main.playOnAwake) play();
}

ParticleSystem::ParticleSystem(ParticleConfig config, uint64_t seed, bool isSubEmitter)
    : config_(std::move(config)), seed_(seed), rng_(seed), isSub_(isSubEmitter) {
  syncSubEmitters();
}

// Restarts the clock and drops the emission remainder, but leaves live particles, the children and
// the random generator's seed alone. For a fresh, repeatable run, call clear() and setSeed()
// before this.
void ParticleSystem::play() {
  playing_ = emitting_ = true;
  time_ = 0.0;
  rateAccum_ = 0.0f;
  delay_ = std::max(0.0f, sample(config_.main.startDelay, 0.0f));
  hasPrev_ = false;  // a system moved and then played must not smear its first births
}

// Existing particles still move and die after this, because simulate() looks at the store as well
// as the emitting flag. isPlaying() turns false at once.
void ParticleSystem::stop() { playing_ = emitting_ = false; }

// Drops particles and pending death bursts down the whole tree. The clock and the playing flags
// are untouched, so a playing system goes on emitting.
void ParticleSystem::clear() {
  store_.clear();
  deaths_.clear();
  for (auto& s : subs_) s->clear();
}

bool ParticleSystem::anyAlive() const {
  // A pending death burst counts as alive, since it can still emit into a child whose store is
  // empty at the moment.
  if (store_.size() > 0 || !deaths_.empty()) return true;
  for (const auto& s : subs_)
    if (s->anyAlive()) return true;
  return false;
}

// A non-looping system stays playing after its last birth until its particles, bursts and
// descendants are gone.
bool ParticleSystem::isPlaying() const { return playing_ && (emitting_ || anyAlive()); }

int ParticleSystem::liveCountWithSubEmitters() const {
  int n = store_.size();
  for (const auto& s : subs_) n += s->liveCountWithSubEmitters();
  return n;
}

void ParticleSystem::setSeed(uint64_t seed) {
  seed_ = seed;
  rng_.seed(seed);
  // Mixes in the child's index plus one, exactly as syncSubEmitters() does when it builds
  // children, so a child gets the same seed by either route.
  for (size_t i = 0; i < subs_.size(); ++i) subs_[i]->setSeed(particleSeedMix(seed, i + 1));
}

void ParticleSystem::syncSubEmitters() {
  if (!subsDirty_) return;
  subsDirty_ = false;
  const auto& want = config_.subEmitters;
  bool same = subs_.size() == want.size();
  // Children are kept if their number and triggers match. Changed settings are then handed to the
  // existing child, so editing one does not throw the whole tree away.
  for (size_t i = 0; same && i < want.size(); ++i) same = subTriggers_[i] == want[i].trigger;
  if (same) {
    for (size_t i = 0; i < want.size(); ++i)
      if (!(subs_[i]->config_ == want[i].config)) subs_[i]->setConfig(want[i].config);
    return;
  }
  // The list itself changed: rebuild the children (their particles go with them).
  subs_.clear();
  subTriggers_.clear();
  birthSubs_.clear();
  deathSubs_.clear();
  // Pending bursts refer to children by index, which would point at the wrong child or past the
  // end of the new list.
  deaths_.clear();
  for (size_t i = 0; i < want.size(); ++i) {
    subs_.emplace_back(new ParticleSystem(want[i].config, particleSeedMix(seed_, i + 1), true));
    subTriggers_.push_back(want[i].trigger);
    (want[i].trigger == SubEmitterTrigger::Birth ? birthSubs_ : deathSubs_).push_back(int(i));
  }
  // A birth child's emission remainders live in the extra stream at kFixedStreams plus its
  // position in birthSubs_. The number of streams has to match before runBirthSubEmitters()
  // indexes them.
  store_.setExtraStreams(int(birthSubs_.size()));
  // Freshly built children have not been told the current budget yet.
  for (auto& sub : subs_) sub->setEmissionBudget(budget_);
}

void ParticleSystem::setEmissionBudget(float budget) {
  if (budget == budget_) return;
  budget_ = budget;
  kept_ = keptShareOfBirths(budget, config_);
  for (auto& sub : subs_) sub->setEmissionBudget(budget);
}

// Called from both simulate() and writeInstances(), so a system drawn before its first step still
// has its tables. While nothing has changed, a call costs one test.
void ParticleSystem::bakeTables() const {
  if (!tablesDirty_) return;
  tablesDirty_ = false;
  // The scaled colour table is a product of colorLut_, so it is stale as soon as that is rebuilt.
  scaledColorValid_ = false;
  // The end is inclusive, giving kLut + 1 entries: an age just under 1 rounds to index kLut.
  for (int i = 0; i <= kLut; ++i) {
    float t = float(i) / float(kLut);
    colorLut_[size_t(i)] = config_.colorOverLifetime.color.evaluate(t);
    sizeLut_[size_t(i)] = config_.sizeOverLifetime.size.evaluate(t);
    const auto& fot = config_.textureSheet.frameOverTime;
    // A random frame-over-time is drawn once per particle into its start frame instead.
    float f = fot.mode == MinMaxCurve::Mode::RandomBetween ? 0.0f : fot.evaluate(t, 0.0f);
    frameLut_[size_t(i)] = f * config_.textureSheet.cycles;
  }
  shapeMatrix_ = shapeMatrix(config_.shape);
}

// Gravity is given in world axes, so a local system needs it in emitter axes. With an emitter
// scaled by 2 and a modifier of 1, g.y becomes -4.905, and the later transform to world doubles it
// back to -9.81. A collapsed matrix has no usable inverse, so the world vector is then returned
// unchanged.
glm::vec3 ParticleSystem::gravityInSimSpace(const glm::mat4& worldFromEmitter) const {
  glm::vec3 g(0.0f, -kGravity * config_.main.gravityModifier, 0.0f);
  if (!isLocal(config_) || g.y == 0.0f) return g;
  glm::mat3 m(worldFromEmitter);
  if (std::abs(glm::determinant(m)) < 1e-12f) return g;
  return glm::inverse(m) * g;
}

float ParticleSystem::dampingFactor(float dt) const {
  const auto& d = config_.velocityDamping;
  // An exponential makes the damping independent of how time is split: with a drag of 2, one step
  // of 0.5 s keeps about 0.368 of the velocity, and two steps of 0.25 s keep 0.607 * 0.607, the
  // same share.
  return d.enabled && d.drag > 0.0f ? std::exp(-d.drag * dt) : 1.0f;
}

void ParticleSystem::simulate(float dt, const glm::mat4& worldFromEmitter) {
  // Written as a negation so that a NaN step is rejected along with zero and negative ones.
  if (!(dt > 0.0f)) return;
  syncSubEmitters();
  bakeTables();
  // Children go first: particles the parent adds below are already aged to the end of this step
  // and would otherwise be integrated twice. This also bakes the child's shape matrix, which
  // childFrame() reads.
  for (auto& s : subs_) s->simulate(dt, worldFromEmitter);

  bool emit = !isSub_ && playing_ && emitting_;
  if (store_.size() > 0 || !deaths_.empty() || emit) {
    glm::vec3 g = gravityInSimSpace(worldFromEmitter);
    integrate(dt, g, dampingFactor(dt));
    // Older bursts run before killDead() creates new ones, because a new burst has already emitted
    // up to the end of this step. Removing the dead before emitting frees their places under
    // maxParticles.
    runDeathInstances(dt, worldFromEmitter);
    killDead(worldFromEmitter);
    // Nothing is removed between here and the end of the step, so indices from this one on are
    // exactly this step's births.
    int firstNew = store_.size();
    if (emit) emitOwn(dt, worldFromEmitter);
    if (!birthSubs_.empty()) runBirthSubEmitters(dt, firstNew, worldFromEmitter);
  }

  if (playing_) {
    time_ += dt;
    const auto& m = config_.main;
    // time_ counts from play() and includes the delay: with a delay of 1 s and a duration of 2 s,
    // emission ends once time_ reaches 3. The test follows the emission above, so the step that
    // crosses the end still emits.
    if (!m.looping && time_ - delay_ >= double(std::max(1e-4f, m.duration))) emitting_ = false;
  }
  prevWorld_ = worldFromEmitter;
  hasPrev_ = true;
}

namespace {

// Semi-implicit Euler: new velocity first, then position with it. Whole vectors, then a scalar
// tail, so lanes past the last particle are never touched.
template <bool UniformLife>
void integrateStreams(int n, float* __restrict px, float* __restrict py, float* __restrict pz, float* __restrict vx,
                      float* __restrict vy, float* __restrict vz, float* __restrict age,
                      const float* __restrict inv, float invUniform, float dt, glm::vec3 g, float damping) {
  using namespace simd;
  const v4 vdt = splat(dt), vd = splat(damping);
  const v4 gx = splat(g.x * dt), gy = splat(g.y * dt), gz = splat(g.z * dt);
  const v4 da = splat(dt * invUniform);
  // Rounds down to a multiple of four: for 10 particles the vector loop handles 8 and the scalar
  // loop the last 2.
  const int n4 = n & ~3;
  for (int i = 0; i < n4; i += 4) {
    v4 nvx = load(vx + i) * vd + gx;
    v4 nvy = load(vy + i) * vd + gy;
    v4 nvz = load(vz + i) * vd + gz;
    store(vx + i, nvx);
    store(vy + i, nvy);
    store(vz + i, nvz);
    store(px + i, load(px + i) + nvx * vdt);
    store(py + i, load(py + i) + nvy * vdt);
    store(pz + i, load(pz + i) + nvz * vdt);
    if constexpr (UniformLife)
      store(age + i, load(age + i) + da);
    else
      store(age + i, load(age + i) + load(inv + i) * vdt);
  }
  for (int i = n4; i < n; ++i) {
    vx[i] = vx[i] * damping + g.x * dt;
    vy[i] = vy[i] * damping + g.y * dt;
    vz[i] = vz[i] * damping + g.z * dt;
    px[i] += vx[i] * dt;
    py[i] += vy[i] * dt;
    pz[i] += vz[i] * dt;
    age[i] += dt * (UniformLife ? invUniform : inv[i]);
  }
}

}  // namespace

void ParticleSystem::integrate(float dt, const glm::vec3& g, float damping) {
  const int n = store_.size();
  auto S = [&](int s) { return store_.stream(s); };
  using PS = ParticleStorage;
  // A uniform stream's memory is not kept filled, so the inverse lifetime must come from its
  // single value here. The null pointer is fine because the UniformLife version does not read it.
  if (store_.isUniform(PS::InvLifetime))
    integrateStreams<true>(n, S(PS::PosX), S(PS::PosY), S(PS::PosZ), S(PS::VelX), S(PS::VelY), S(PS::VelZ), S(PS::Age),
                           nullptr, store_.uniformValue(PS::InvLifetime), dt, g, damping);
  else
    integrateStreams<false>(n, S(PS::PosX), S(PS::PosY), S(PS::PosZ), S(PS::VelX), S(PS::VelY), S(PS::VelZ), S(PS::Age),
                            S(PS::InvLifetime), 0.0f, dt, g, damping);
}

void ParticleSystem::killDead(const glm::mat4& worldFromEmitter) {
  using namespace simd;
  const float* age = store_.stream(ParticleStorage::Age);
  bool deathSubs = !deathSubs_.empty();
  glm::mat4 inverse(1.0f);
  bool haveInverse = false;
  const v4 one = splat(1.0f);
  // Sixteen ages per check: most blocks hold no dead particle. A block's dead ones are visited
  // by their bits, in order; each is replaced by the last particle, which is looked at in its
  // turn. Only that slot and the last one change, so the later bits of the block stay true.
  for (int b = 0; b < store_.size(); b += 16) {
    unsigned dead = greaterEqualBits(load(age + b), one) | greaterEqualBits(load(age + b + 4), one) << 4 |
                    greaterEqualBits(load(age + b + 8), one) << 8 | greaterEqualBits(load(age + b + 12), one) << 12;
    for (; dead != 0; dead &= dead - 1) {
      const int i = b + std::countr_zero(dead);
      if (i >= store_.size()) break;
      do {
        if (deathSubs) {
          if (!haveInverse) inverse = glm::inverse(worldFromEmitter), haveInverse = true;
          startDeathInstances(i, worldFromEmitter, inverse);
        }
        store_.swapRemove(i);
      } while (i < store_.size() && age[i] >= 1.0f);
    }
  }
}

glm::vec4 ParticleSystem::currentColor(int i) const {
  glm::vec4 c(store_.get(ParticleStorage::ColorR, i), store_.get(ParticleStorage::ColorG, i),
              store_.get(ParticleStorage::ColorB, i), store_.get(ParticleStorage::ColorA, i));
  if (config_.colorOverLifetime.enabled) {
    const glm::vec4 k = config_.colorOverLifetime.color.evaluate(std::min(1.0f, store_.stream(ParticleStorage::Age)[i]));
    c = glm::vec4(c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a);
  }
  return c;
}

float ParticleSystem::currentSize(int i) const {
  float s = store_.get(ParticleStorage::Size, i);
  if (config_.sizeOverLifetime.enabled)
    s *= config_.sizeOverLifetime.size.evaluate(std::min(1.0f, store_.stream(ParticleStorage::Age)[i]));
  return s;
}

// Prepares the product of a placement matrix and the child's shape matrix, leaving out the
// parent's position. The costly rotation part is shared by many parents, and at() adds the
// position for one of them.
ParticleSystem::ChildFrame ParticleSystem::childFrame(const ParticleSystem& child,
                                                      const glm::mat4& worldFromEmitter) const {
  // A world-space child orients its shape like the emitter; a local one already is in its frame.
  const glm::mat3 r = isLocal(child.config_) ? glm::mat3(1.0f) : glm::mat3(worldFromEmitter);
  const glm::vec4 f0(r[0], 0.0f), f1(r[1], 0.0f), f2(r[2], 0.0f);
  const glm::mat4& m = child.shapeMatrix_;
  ChildFrame c;
  for (int j = 0; j < 4; ++j) {
    c.rotated[j] = f0 * m[j][0] + f1 * m[j][1] + f2 * m[j][2];
    // For an affine shape matrix the bottom row is 0, 0, 0, 1, so at() shifts only the last column
    // by the position.
    c.w[j] = m[j][3];
  }
  return c;
}

glm::mat4 ParticleSystem::ChildFrame::at(const glm::vec3& p) const {
  // The same sums, in the same order, as the frame (rotation, p) times the shape matrix, a
  // column a vector.
  using namespace simd;
  const v4 o{p.x, p.y, p.z, 1.0f};
  glm::mat4 m;
  for (int j = 0; j < 4; ++j) store(&m[j].x, load(&rotated[j].x) + o * splat(w[j]));
  return m;
}

ParticleSystem::ChildStep ParticleSystem::childStep(const ParticleSystem& child, const glm::mat4& worldFromEmitter) const {
  return {child.gravityInSimSpace(worldFromEmitter), startValuesFollowDuration(child.config_)};
}

template <typename Where, typename Base>
void ParticleSystem::spawnFromInstance(ParticleSystem& child, double t0, double t1, float& accum, Where&& where,
                                       Base&& makeBase, const ChildStep& step) {
  const auto& m = child.config_.main;
  const auto& e = child.config_.emission;
  const double d = std::max(1e-4, double(m.duration));
  const int64_t room = int64_t(m.maxParticles) - int64_t(child.store_.size());
  if (e.bursts.empty()) {
    // A rate alone (every trail): the births come straight from the window, with no list.
    double end = t1;
    if (!emissionWindow(e, d, m.looping, t0, end)) return;
    spawnRateBirths(child, rateBirths(e, d, t0, end, accum, child.rng_, room, child.kept_), t1, where, makeBase, step);
    return;
  }
  child.events_.clear();
  scheduleEmission(e, m.duration, m.looping, t0, t1, accum, child.rng_, child.events_, room, child.kept_);
  if (child.events_.empty()) return;
  int64_t total = 0;
  for (const EmitEvent& e : child.events_) total += e.count;
  child.reserveFor(total);
  SpawnParams p = makeBase();
  for (const EmitEvent& e : child.events_) {
    p.shapeToSim = where(e.time);
    if (step.followDuration) p.emitterT = float(std::fmod(e.time, d) / d);
    float age = float(t1 - e.time);
    for (int k = 0; k < e.count; ++k) child.spawn(p, age, step.gravity);
  }
}

template <typename Where, typename Base>
void ParticleSystem::spawnRateBirths(ParticleSystem& child, const RateBirths& r, double t1, Where&& where,
                                     Base&& makeBase, const ChildStep& step) {
  if (r.kept == 0) return;
  const double d = std::max(1e-4, double(child.config_.main.duration));
  child.reserveFor(r.kept);
  SpawnParams p = makeBase();
  for (int j = 0; j < r.kept; ++j) {
    const double te = r.time(j);
    p.shapeToSim = where(te);
    if (step.followDuration) p.emitterT = float(std::fmod(te, d) / d);
    child.spawn(p, float(t1 - te), step.gravity);
  }
}

void ParticleSystem::startDeathInstances(int i, const glm::mat4& worldFromEmitter, const glm::mat4& emitterFromWorld) {
  const float invLife = store_.get(ParticleStorage::InvLifetime, i);
  const float over = (store_.stream(ParticleStorage::Age)[i] - 1.0f) / invLife;  // seconds since death
  glm::vec3 vel(store_.stream(ParticleStorage::VelX)[i], store_.stream(ParticleStorage::VelY)[i],
                store_.stream(ParticleStorage::VelZ)[i]);
  glm::vec3 pos(store_.stream(ParticleStorage::PosX)[i], store_.stream(ParticleStorage::PosY)[i],
                store_.stream(ParticleStorage::PosZ)[i]);
  pos -= vel * over;  // back to where it was at the moment it died
  for (int k : deathSubs_) {
    const ParticleSubEmitter& sub = config_.subEmitters[size_t(k)];
    ParticleSystem& child = *subs_[size_t(k)];
    SpaceMap map = mapBetween(isLocal(config_), isLocal(child.config_), worldFromEmitter, emitterFromWorld);
    DeathInstance d{map.point(pos), map.vector(vel) * sub.inheritVelocity,
                    sub.inheritColor ? currentColor(i) : glm::vec4(1.0f), sub.inheritSize ? currentSize(i) : 1.0f,
                    0.0, 0.0f, k};
    SpawnParams base;
    base.addVelocity = d.velocity;
    base.colorMul = d.color;
    base.sizeMul = d.size;
    glm::mat4 at = childFrame(child, worldFromEmitter).at(d.position);
    spawnFromInstance(child, 0.0, double(over), d.accum, [&](double) { return at; }, [&] { return base; },
                      childStep(child, worldFromEmitter));
    d.time = over;
    if (d.time < double(child.config_.main.duration)) deaths_.push_back(d);
  }
}

void ParticleSystem::runDeathInstances(float dt, const glm::mat4& worldFromEmitter) {
  for (size_t j = 0; j < deaths_.size();) {
    DeathInstance& d = deaths_[j];
    ParticleSystem& child = *subs_[size_t(d.sub)];
    SpawnParams base;
    base.addVelocity = d.velocity;
    base.colorMul = d.color;
    base.sizeMul = d.size;
    glm::mat4 at = childFrame(child, worldFromEmitter).at(d.position);
    spawnFromInstance(child, d.time, d.time + dt, d.accum, [&](double) { return at; }, [&] { return base; },
                      childStep(child, worldFromEmitter));
    d.time += dt;
    if (d.time >= double(child.config_.main.duration)) {
      deaths_[j] = deaths_.back();
      deaths_.pop_back();
    } else {
      ++j;
    }
  }
}

void ParticleSystem::runBirthSubEmitters(float dt, int firstNew, const glm::mat4& worldFromEmitter) {
  const int n = store_.size();
  const float* px = store_.stream(ParticleStorage::PosX);
  const float* py = store_.stream(ParticleStorage::PosY);
  const float* pz = store_.stream(ParticleStorage::PosZ);
  const float* vx = store_.stream(ParticleStorage::VelX);
  const float* vy = store_.stream(ParticleStorage::VelY);
  const float* vz = store_.stream(ParticleStorage::VelZ);
  const float* age = store_.stream(ParticleStorage::Age);
  const bool invUniform = store_.isUniform(ParticleStorage::InvLifetime);
  const float* inv = store_.stream(ParticleStorage::InvLifetime);
  const float invLife = store_.uniformValue(ParticleStorage::InvLifetime);
  for (size_t b = 0; b < birthSubs_.size(); ++b) {
    int k = birthSubs_[b];
    const ParticleSubEmitter& sub = config_.subEmitters[size_t(k)];
    ParticleSystem& child = *subs_[size_t(k)];
    const auto& cm = child.config_.main;
    float* accum = store_.stream(ParticleStorage::kFixedStreams + int(b));
    // Only a local child of a world-space parent maps through the inverse.
    const bool fromLocal = isLocal(config_), toLocal = isLocal(child.config_);
    const SpaceMap map = mapBetween(fromLocal, toLocal, worldFromEmitter,
                                    !fromLocal && toLocal ? glm::inverse(worldFromEmitter) : glm::mat4(1.0f));
    const ChildFrame frame = childFrame(child, worldFromEmitter);
    const ChildStep step = childStep(child, worldFromEmitter);
    // A constant rate and no bursts (every trail): most parents add only part of a birth in a
    // step, and for those the remainder's update is all there is to do, the same sums as the
    // full schedule's.
    const auto& ce = child.config_.emission;
    const bool plainRate = ce.enabled && ce.bursts.empty() && ce.rateOverTime.mode == MinMaxCurve::Mode::Constant;
    float rate = ce.rateOverTime.max;
    if (child.kept_ < 1.0f) rate *= child.kept_;
    const double d = std::max(1e-4, double(cm.duration));
    const bool looping = cm.looping;  // (held here: the stores below may alias the config for the compiler)
    const float duration = cm.duration;
    // The births of parent i over its ages [a0, a1) in this step; for a plain rate, `total` is
    // the remainder plus what the rate adds up to the end of the emission window in that span.
    const auto emitFrom = [&](int i, float a0, float a1, double end, double total) {
      glm::vec3 pos(px[i], py[i], pz[i]), vel(vx[i], vy[i], vz[i]);
      // What the children inherit is worked out only for a parent that emits in this step.
      auto base = [&] {
        SpawnParams b;
        b.addVelocity = map.vector(vel) * sub.inheritVelocity;
        if (sub.inheritColor) b.colorMul = currentColor(i);
        if (sub.inheritSize) b.sizeMul = currentSize(i);
        return b;
      };
      // Births are spread along the path the parent moved this step (no clumping at frame rate).
      auto where = [&](double te) {
        glm::vec3 p = pos - vel * float(double(a1) - te);
        return frame.at(map.point(p));
      };
      if (plainRate) {
        const int64_t room = int64_t(cm.maxParticles) - int64_t(child.store_.size());
        spawnRateBirths(child, rateBirthsOfTotal(a0, end, total, rate, accum[i], room), a1, where, base, step);
      } else {
        spawnFromInstance(child, a0, a1, accum[i], where, base, step);
      }
    };
    // One parent's step: its births along the path it moved, or only its remainder.
    const auto parentStep = [&](int i) {
      float a1 = age[i] / (invUniform ? invLife : inv[i]);
      float a0 = i >= firstNew ? 0.0f : std::max(0.0f, a1 - dt);
      if (!(a1 > a0) || (!looping && a0 >= duration)) return;
      double end = 0.0, total = 0.0;
      if (plainRate) {
        if (rate <= 0.0f) return;
        end = looping ? double(a1) : std::min(double(a1), d);
        if (end <= double(a0)) return;
        total = double(accum[i]) + double(rate) * (end - double(a0));
        if (total < 1.0) {  // no birth: the whole part is 0
          accum[i] = float(total);
          return;
        }
      }
      emitFrom(i, a0, a1, end, total);
    };
    int i = 0;
#if FW_SIMD_DOUBLES
    if (plainRate && rate > 0.0f) {
      // Four parents at a time through parentStep's tests and sums, lane by lane the same
      // operations in the same precision: the remainders of those with no birth are stored
      // here, and the others emit in their order (their births are all the draws there are,
      // and no parent's step reads another's remainder).
      using namespace simd;
      const v4 vdt = splat(dt), zero = splat(0.0f), vduration = splat(duration);
      const v2d vd = splatd(d), vrate = splatd(double(rate)), one = splatd(1.0);
      for (v4i index{0, 1, 2, 3}; i + 4 <= n; i += 4, index += 4) {
        const v4 a1 = load(age + i) / (invUniform ? splat(invLife) : load(inv + i));
        const v4 a0 = index >= firstNew ? zero : vmax(a1 - vdt, zero);
        v4i skip = ~(a1 > a0);
        if (!looping) skip |= a0 >= vduration;
        const v2d a0lo = lowDoubles(a0), a0hi = highDoubles(a0);
        v2d endLo = lowDoubles(a1), endHi = highDoubles(a1);
        if (!looping) endLo = vd < endLo ? vd : endLo, endHi = vd < endHi ? vd : endHi;
        skip |= joinMasks(endLo <= a0lo, endHi <= a0hi);
        const v4 acc = load(accum + i);
        const v2d totalLo = lowDoubles(acc) + vrate * (endLo - a0lo);
        const v2d totalHi = highDoubles(acc) + vrate * (endHi - a0hi);
        const v4i carry = ~skip & joinMasks(totalLo < one, totalHi < one);
        const v4i births = ~skip & ~carry;
        if (maskBits(carry) != 0) store(accum + i, carry ? toFloats(totalLo, totalHi) : acc);
        for (unsigned b = maskBits(births); b != 0; b &= b - 1) {
          const int k = std::countr_zero(b);
          emitFrom(i + k, lane(a0, k), lane(a1, k), k < 2 ? endLo[k] : endHi[k - 2], k < 2 ? totalLo[k] : totalHi[k - 2]);
        }
      }
    }
#endif
    for (; i < n; ++i) parentStep(i);
  }
}

void ParticleSystem::emitOwn(float dt, const glm::mat4& worldFromEmitter) {
  const auto& m = config_.main;
  double et0 = time_ - double(delay_), et1 = et0 + dt;
  if (et1 <= 0.0) return;  // still in the start delay
  et0 = std::max(et0, 0.0);
  events_.clear();
  scheduleEmission(config_.emission, m.duration, m.looping, et0, et1, rateAccum_, rng_, events_,
                   int64_t(m.maxParticles) - int64_t(store_.size()), kept_);
  if (events_.empty()) return;
  double d = std::max(1e-4, double(m.duration));
  bool world = !isLocal(config_);
  bool moving = world && hasPrev_ && prevWorld_ != worldFromEmitter;
  glm::vec3 g = gravityInSimSpace(worldFromEmitter);
  SpawnParams p;
  p.shapeToSim = world ? productInGlmOrder(worldFromEmitter, shapeMatrix_) : shapeMatrix_;
  // A world-space particle starts where the emitter was at its birth within the step: the
  // shape's origin moves linearly from last frame's to this frame's (orientation: this frame's).
  const glm::vec4 origin = p.shapeToSim[3];
  const glm::vec4 prevOrigin = moving ? productInGlmOrder(prevWorld_, shapeMatrix_)[3] : origin;
  int64_t total = 0;
  for (const EmitEvent& e : events_) total += e.count;
  reserveFor(total);
  const bool followDuration = startValuesFollowDuration(config_);
  for (const EmitEvent& e : events_) {
    float age = float(et1 - e.time);
    if (followDuration) p.emitterT = float(std::fmod(e.time, d) / d);
    if (moving) {
      float f = std::clamp(1.0f - age / dt, 0.0f, 1.0f);
      p.shapeToSim[3] = glm::vec4(prevOrigin.x + (origin.x - prevOrigin.x) * f, prevOrigin.y + (origin.y - prevOrigin.y) * f,
                                  prevOrigin.z + (origin.z - prevOrigin.z) * f, prevOrigin.w + (origin.w - prevOrigin.w) * f);
    }
    for (int k = 0; k < e.count; ++k) {
      if (store_.size() >= m.maxParticles) return;
      spawn(p, age, g);
    }
  }
}

void ParticleSystem::reserveFor(int64_t births) {
  int64_t want = std::min<int64_t>(config_.main.maxParticles, int64_t(store_.size()) + births);
  // Grows by at least half to avoid a reallocation per burst: with a capacity of 400 and a need
  // for 401, it reserves 600. The half-again growth may exceed maxParticles, which spawn() still
  // enforces on the count.
  if (want > store_.capacity()) store_.reserve(int(std::max<int64_t>(want, int64_t(store_.capacity()) * 3 / 2)));
}

void ParticleSystem::spawn(const SpawnParams& p, float age, const glm::vec3& g) {
  const auto& m = config_.main;
  if (store_.size() >= m.maxParticles) return;
  const float et = p.emitterT;
  float life = sample(m.startLifetime, et);
  if (!(life > age)) return;  // would already be dead (a lifetime of 0 emits nothing)
  ShapeSample s = sampleShape(config_.shape, rng_);
  const glm::mat4& a = p.shapeToSim;
  // Written out: at -O2 GCC leaves glm's nested matrix operators as calls.
  glm::vec3 pos(a[0][0] * s.position.x + a[1][0] * s.position.y + a[2][0] * s.position.z + a[3][0],
                a[0][1] * s.position.x + a[1][1] * s.position.y + a[2][1] * s.position.z + a[3][1],
                a[0][2] * s.position.x + a[1][2] * s.position.y + a[2][2] * s.position.z + a[3][2]);
  glm::vec3 dir(a[0][0] * s.direction.x + a[1][0] * s.direction.y + a[2][0] * s.direction.z,
                a[0][1] * s.direction.x + a[1][1] * s.direction.y + a[2][1] * s.direction.z,
                a[0][2] * s.direction.x + a[1][2] * s.direction.y + a[2][2] * s.direction.z);
  float len2 = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z;
  if (len2 > 1e-24f) {
    const float k = 1.0f / std::sqrt(len2);
    dir = glm::vec3(dir.x * k, dir.y * k, dir.z * k);
  } else {
    dir = glm::vec3(0.0f, 0.0f, 1.0f);
  }
  // The vector sums written out too, component by component as glm's operators do them.
  const float speed = sample(m.startSpeed, et);
  glm::vec3 vel(dir.x * speed + p.addVelocity.x, dir.y * speed + p.addVelocity.y, dir.z * speed + p.addVelocity.z);
  if (age > 0.0f) {
    // The part of the step this particle already lived, integrated like integrate() does.
    const float damping = dampingFactor(age);
    vel = glm::vec3(vel.x * damping + g.x * age, vel.y * damping + g.y * age, vel.z * damping + g.z * age);
    pos = glm::vec3(pos.x + vel.x * age, pos.y + vel.y * age, pos.z + vel.z * age);
  }
  if (store_.size() == store_.capacity()) reserveFor(std::max(256, store_.capacity()));
  float size = sample(m.startSize, et) * m.startSizeMultiplier * p.sizeMul;
  float rot = sample(m.startRotation, et);
  const glm::vec4 start = m.startColor.mode == MinMaxGradient::Mode::TwoColors ? m.startColor.evaluate(et, rng_.unit())
                                                                              : m.startColor.evaluate(et, 0.0f);
  // Written out: glm's operator returned through memory, read back a half at a time.
  const glm::vec4 color(start.r * p.colorMul.r, start.g * p.colorMul.g, start.b * p.colorMul.b, start.a * p.colorMul.a);
  float frame = 0.0f;
  const auto& sheet = config_.textureSheet;
  if (sheet.enabled) {
    frame = sample(sheet.startFrame, et);
    if (sheet.frameOverTime.mode == MinMaxCurve::Mode::RandomBetween) frame += sample(sheet.frameOverTime, 0.0f);
  }
  store_.push({pos.x, pos.y, pos.z, vel.x, vel.y, vel.z, age / life, 1.0f / life, size, rot, color.r, color.g, color.b,
               color.a, frame});
}

namespace {

// One stream as the write loop reads it: a uniform stream is a 4-lane copy of its value that
// the index mask (0) keeps the loop on; a real stream has mask ~0.
struct StreamRead {
  const float* p;
  int mask;
  float lanes[4];
  StreamRead(const ParticleStorage& st, int s) {
    for (float& l : lanes) l = st.isUniform(s) ? st.uniformValue(s) : 0.0f;
    p = st.isUniform(s) ? lanes : st.stream(s);
    mask = st.isUniform(s) ? 0 : ~0;
  }
  // p may point at this object's own lanes, and a copy would keep pointing at the original's.
  StreamRead(const StreamRead&) = delete;
  simd::v4 operator()(int i) const { return simd::load(p + (i & mask)); }
};

// A batch far larger than a core's cache is written around the caches (Stream): it cannot stay
// there until the renderer reads it, so caching it would only read every line in first and
// push the particle streams out. Smaller batches are written through the cache.
template <bool Stream>
inline void put(float* o, simd::v4 v) {
  if constexpr (Stream)
    simd::streamStore(o, v);
  else
    simd::store(o, v);
}

// Half of each of four instances (four 32-bit words at `offset`), from its four lanes
// transposed: the loop writes one half before it works out the next, so that the vectors in
// flight fit the sixteen registers of SSE (spilling them cost a fifth of the loop).
template <bool Stream>
inline void putTransposed(float* o, int offset, simd::v4 a, simd::v4 b, simd::v4 c, simd::v4 d) {
  simd::v4 r0, r1, r2, r3;
  simd::transpose(a, b, c, d, r0, r1, r2, r3);
  constexpr int kFloats = int(sizeof(ParticleInstance) / sizeof(float));
  put<Stream>(o + offset, r0), put<Stream>(o + kFloats + offset, r1), put<Stream>(o + 2 * kFloats + offset, r2),
      put<Stream>(o + 3 * kFloats + offset, r3);
}

// The conversions to half floats the write loop is built with.
struct PortableHalves {
  static simd::v4u one(simd::v4 f) { return simd::halfBits(f); }
  static simd::v4u pair(simd::v4 lo, simd::v4 hi) { return simd::halfPair(lo, hi); }
};
#if FW_SIMD_F16C
struct F16cHalves {
  __attribute__((target("f16c"))) static simd::v4u one(simd::v4 f) { return simd::halfBitsF16c(f); }
  __attribute__((target("f16c"))) static simd::v4u pair(simd::v4 lo, simd::v4 hi) { return simd::halfPairF16c(lo, hi); }
};
#endif

}  // namespace

// The write loops, one per module combination and conversion. The F16C ones are built for it
// whole (`flatten` takes the loop and its helpers into the one function), so the conversion
// stays an instruction in the loop.
struct ParticleWriters {
  using Writer = void (*)(const ParticleSystem&, ParticleInstance*, const glm::mat4&);
  template <bool Stream, bool Local, int Color, bool Size, bool Sheet>
  static void portable(const ParticleSystem& s, ParticleInstance* out, const glm::mat4& w) {
    s.writeRange<PortableHalves, Stream, Local, Color, Size, Sheet>(out, w);
  }
#if FW_SIMD_F16C
  template <bool Stream, bool Local, int Color, bool Size, bool Sheet>
  __attribute__((target("f16c"), flatten)) static void f16c(const ParticleSystem& s, ParticleInstance* out,
                                                            const glm::mat4& w) {
    s.writeRange<F16cHalves, Stream, Local, Color, Size, Sheet>(out, w);
  }
#endif
};

template <class Halves, bool Stream, bool Local, int Color, bool Size, bool Sheet>
void ParticleSystem::writeRange(ParticleInstance* out, const glm::mat4& w) const {
  using namespace simd;
  using PS = ParticleStorage;
  const int n = store_.size();
  const float* __restrict px = store_.stream(PS::PosX);
  const float* __restrict py = store_.stream(PS::PosY);
  const float* __restrict pz = store_.stream(PS::PosZ);
  const float* __restrict vx = store_.stream(PS::VelX);
  const float* __restrict vy = store_.stream(PS::VelY);
  const float* __restrict vz = store_.stream(PS::VelZ);
  const float* __restrict age = store_.stream(PS::Age);
  const StreamRead size(store_, PS::Size), rot(store_, PS::Rotation), cr(store_, PS::ColorR),
      cg(store_, PS::ColorG), cb(store_, PS::ColorB), ca(store_, PS::ColorA), fr(store_, PS::Frame);
  const float* clut = &colorLut_[0].x;
  const auto* hlut = scaledColorHalves_.data();
  const float* slut = sizeLut_.data();
  const float* flut = frameLut_.data();
  const float frames = float(config_.textureSheet.frameCount());
  const v4 half = splat(0.5f), lutN = splat(float(kLut));
  // A uniform colour is the same eight bytes in every instance, a uniform rotation the same turn.
  const v4u uniformColor = interleaveLow(
      Halves::pair(splat(store_.uniformValue(PS::ColorR)), splat(store_.uniformValue(PS::ColorG))),
      Halves::pair(splat(store_.uniformValue(PS::ColorB)), splat(store_.uniformValue(PS::ColorA))));
  const auto turnsOf = [half](v4 degrees) {
    const v4 t = degrees * splat(1.0f / 360.0f);
    return toUnsigned((t - vfloor(t)) * splat(65535.0f) + half) & 0xffffu;
  };
  const bool turning = !store_.isUniform(PS::Rotation);
  const v4u uniformTurn = turnsOf(splat(store_.uniformValue(PS::Rotation)));

  constexpr int kFloats = int(sizeof(ParticleInstance) / sizeof(float));

  // Four particles per step: each attribute is loaded as a vector of four particles, packed
  // into the instances' 32-bit words lane by lane and transposed into the instances. The last,
  // short step writes to scratch instances, copied out after the loop.
  alignas(16) float last[4 * kFloats];
  for (int i = 0; i < n; i += 4) {
    float* o = i + 4 <= n ? reinterpret_cast<float*>(out + i) : last;
    // Nearest table entry for the normalised age; live particles have age in [0, 1), so the
    // index is in [0, kLut] without clamping (padding lanes hold ages of 0 or of dead particles,
    // which stay below 1 + 1/kLut, and only index the table's last entry).
    const v4i J = truncate(load(age + i) * lutN + half);
    const size_t j0 = unsigned(lanei(J, 0)), j1 = unsigned(lanei(J, 1)), j2 = unsigned(lanei(J, 2)),
                 j3 = unsigned(lanei(J, 3));
    {  // position, then size and the rotation's fraction of a turn
      v4 X = load(px + i), Y = load(py + i), Z = load(pz + i);
      if constexpr (Local) {
        const v4 x = X, y = Y, z = Z;
        X = splat(w[0][0]) * x + splat(w[1][0]) * y + splat(w[2][0]) * z + splat(w[3][0]);
        Y = splat(w[0][1]) * x + splat(w[1][1]) * y + splat(w[2][1]) * z + splat(w[3][1]);
        Z = splat(w[0][2]) * x + splat(w[1][2]) * y + splat(w[2][2]) * z + splat(w[3][2]);
      }
      v4 S = size(i);
      if constexpr (Size) S *= v4{slut[j0], slut[j1], slut[j2], slut[j3]};
      const v4u turn = turning ? turnsOf(rot(i)) : uniformTurn;
      putTransposed<Stream>(o, 0, X, Y, Z, floatsOf(Halves::one(S) | turn << 16));
    }
    v4u VXY, VZF;
    {  // velocity, then the frame
      v4 VX = load(vx + i), VY = load(vy + i), VZ = load(vz + i);
      if constexpr (Local) {
        const v4 x = VX, y = VY, z = VZ;
        VX = splat(w[0][0]) * x + splat(w[1][0]) * y + splat(w[2][0]) * z;
        VY = splat(w[0][1]) * x + splat(w[1][1]) * y + splat(w[2][1]) * z;
        VZ = splat(w[0][2]) * x + splat(w[1][2]) * y + splat(w[2][2]) * z;
      }
      VXY = Halves::pair(VX, VY);
      VZF = Halves::one(VZ);
      if constexpr (Sheet) {
        v4 v = fr(i) + v4{flut[j0], flut[j1], flut[j2], flut[j3]};
        v = v - toFloat(truncate(v));  // wrap into [0, 1); v >= 0
        const v4 F = vmin(toFloat(truncate(v * splat(frames) + splat(1e-3f))), splat(frames - 1.0f));
        VZF = VZF | toUnsigned(F) << 16;
      }
    }
    if constexpr (Color == kUniformColor || Color == kUniformColorTimesTable) {
      // Each instance's second half is its velocity and frame words, then its colour's eight bytes.
      v4u C01 = uniformColor, C23 = uniformColor;
      if constexpr (Color == kUniformColorTimesTable) C01 = loadPairs(&hlut[j0], &hlut[j1]), C23 = loadPairs(&hlut[j2], &hlut[j3]);
      const v4u A = interleaveLow(VXY, VZF), B = interleaveHigh(VXY, VZF);
      put<Stream>(o + 4, floatsOf(lowHalves(A, C01))), put<Stream>(o + kFloats + 4, floatsOf(highHalves(A, C01))),
          put<Stream>(o + 2 * kFloats + 4, floatsOf(lowHalves(B, C23))),
          put<Stream>(o + 3 * kFloats + 4, floatsOf(highHalves(B, C23)));
    } else {
      v4 R = cr(i), G = cg(i), B = cb(i), A = ca(i);
      if constexpr (Color == kParticleColorTimesTable) {
        v4 TR, TG, TB, TA;
        transpose(load(clut + 4 * j0), load(clut + 4 * j1), load(clut + 4 * j2), load(clut + 4 * j3), TR, TG, TB, TA);
        R *= TR, G *= TG, B *= TB, A *= TA;
      }
      putTransposed<Stream>(o, 4, floatsOf(VXY), floatsOf(VZF), floatsOf(Halves::pair(R, G)), floatsOf(Halves::pair(B, A)));
    }
  }
  if constexpr (Stream) streamFence();
  if (const int n4 = n & ~3; n4 < n)
    std::memcpy(static_cast<void*>(out + n4), last, size_t(n - n4) * sizeof(ParticleInstance));
}

void ParticleSystem::writeInstances(ParticleBatch& batch, const glm::mat4& worldFromEmitter) const {
  bakeTables();
  using PS = ParticleStorage;
  const auto& r = config_.renderer;
  const auto& sheet = config_.textureSheet;
  batch.texture.name = r.texture;
  batch.blend = r.blend;
  batch.mode = r.mode;
  batch.sheetColumns = sheet.enabled ? sheet.columns : 1;
  batch.sheetRows = sheet.enabled ? sheet.rows : 1;
  batch.lengthScale = r.lengthScale;
  batch.softDistance = r.softDistance;
  batch.lit = r.lit;
  // Room for growth: a batch that grows a little every frame (a show building up) would
  // otherwise move to new, unmapped memory each frame. A batch left at under half its room (a
  // burst dying down) is given new room for what it holds, so that the batches' storage at a
  // show's peak follows the particles then alive rather than each burst's own peak. The
  // instances are all written anew below, so neither move copies them.
  const size_t n = size_t(store_.size());
  if (const size_t room = batch.instances.capacity(); room < n || room > 2 * n + kBatchSlack) {
    ParticleInstances fresh;
    fresh.reserve(n + n / 4 + kBatchSlack / 2);
    batch.instances = std::move(fresh);
  }
  batch.instances.resize(n);  // no-op when the batch is reused frame to frame
  if (store_.size() == 0) return;

  bool uniformColor = store_.isUniform(PS::ColorR) && store_.isUniform(PS::ColorG) && store_.isUniform(PS::ColorB) &&
                      store_.isUniform(PS::ColorA);
  bool table = config_.colorOverLifetime.enabled;
  int color = uniformColor ? (table ? kUniformColorTimesTable : kUniformColor)
                           : (table ? kParticleColorTimesTable : kParticleColor);
  if (color == kUniformColorTimesTable) {
    glm::vec4 u(store_.uniformValue(PS::ColorR), store_.uniformValue(PS::ColorG), store_.uniformValue(PS::ColorB),
                store_.uniformValue(PS::ColorA));
    if (!scaledColorValid_ || std::memcmp(&scaledColorFor_, &u, sizeof u) != 0) {
      for (size_t k = 0; k < colorLut_.size(); ++k) {
        const glm::vec4 c = colorLut_[k] * u;
        for (int ch = 0; ch < 4; ++ch) scaledColorHalves_[k][size_t(ch)] = floatToHalf(c[ch]);
      }
      scaledColorFor_ = u;
      scaledColorValid_ = true;
    }
  }
  // Every module combination gets its own branch-free loop: [stream][local][colour mode][size][sheet].
#define FW_W(K, S, L, C)                                                                                 \
  &ParticleWriters::K<S, L, C, false, false>, &ParticleWriters::K<S, L, C, false, true>,                 \
      &ParticleWriters::K<S, L, C, true, false>, &ParticleWriters::K<S, L, C, true, true>
#define FW_WS(K, S) FW_W(K, S, false, 0), FW_W(K, S, false, 1), FW_W(K, S, false, 2), FW_W(K, S, false, 3), \
                    FW_W(K, S, true, 0), FW_W(K, S, true, 1), FW_W(K, S, true, 2), FW_W(K, S, true, 3)
  static constexpr ParticleWriters::Writer kWriters[64] = {FW_WS(portable, false), FW_WS(portable, true)};
#if FW_SIMD_F16C
  static constexpr ParticleWriters::Writer kF16cWriters[64] = {FW_WS(f16c, false), FW_WS(f16c, true)};
  static const bool f16c = simd::hasF16c();
  const ParticleWriters::Writer* writers = f16c ? kF16cWriters : kWriters;
#else
  const ParticleWriters::Writer* writers = kWriters;
#endif
#undef FW_WS
#undef FW_W
  constexpr size_t kStreamedBytes = size_t(1) << 20;  // about a core's second-level cache
  const bool stream = n * sizeof(ParticleInstance) >= kStreamedBytes;
  int index = (stream ? 32 : 0) | (isLocal(config_) ? 16 : 0) | (color << 2) |
              (config_.sizeOverLifetime.enabled ? 2 : 0) | (sheet.enabled ? 1 : 0);
  writers[index](*this, batch.instances.data(), worldFromEmitter);
}

void ParticleSystem::writeAllInstances(DrawList& list, const glm::mat4& worldFromEmitter) const {
  if (store_.size() > 0) {
    writeInstances(list.addParticleBatch(this), worldFromEmitter);
  }
  for (const auto& s : subs_) s->writeAllInstances(list, worldFromEmitter);
}

bool ParticleSystem::growBounds(const glm::mat4& worldFromEmitter, glm::vec3& lo, glm::vec3& hi) const {
  bool any = false;
  if (const int n = store_.size(); n > 0) {
    const float* x = store_.stream(ParticleStorage::PosX);
    const float* y = store_.stream(ParticleStorage::PosY);
    const float* z = store_.stream(ParticleStorage::PosZ);
    glm::vec3 a(x[0], y[0], z[0]), b = a;
    for (int i = 1; i < n; ++i) {
      const glm::vec3 p(x[i], y[i], z[i]);
      a = glm::min(a, p);
      b = glm::max(b, p);
    }
    if (isLocal(config_)) {
      // The emitter's frame may be turned: the world box holds all eight corners.
      const glm::vec3 corners[2] = {a, b};
      a = glm::vec3(1e30f);
      b = glm::vec3(-1e30f);
      for (int c = 0; c < 8; ++c) {
        const glm::vec3 w(worldFromEmitter * glm::vec4(corners[c & 1].x, corners[(c >> 1) & 1].y, corners[c >> 2].z, 1.0f));
        a = glm::min(a, w);
        b = glm::max(b, w);
      }
    }
    lo = glm::min(lo, a);
    hi = glm::max(hi, b);
    any = true;
  }
  for (const auto& s : subs_) any = s->growBounds(worldFromEmitter, lo, hi) || any;
  return any;
}

// Folds the state that steers later steps into one number, for comparing two runs. The mixing
// depends on order, so the same bursts in a different order give a different hash.
uint64_t ParticleSystem::stateHash() const {
  uint64_t h = store_.hash();
  auto mix = [&h](const void* p, size_t bytes) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  uint64_t rs = rng_.state();
  mix(&rs, sizeof rs);
  mix(&time_, sizeof time_);
  mix(&rateAccum_, sizeof rateAccum_);
  unsigned char flags = (playing_ ? 1 : 0) | (emitting_ ? 2 : 0);
  mix(&flags, 1);
  for (const DeathInstance& d : deaths_) {
    mix(&d.position, sizeof d.position);
    mix(&d.time, sizeof d.time);
  }
  for (const auto& s : subs_) {
    // A child's whole subtree enters as one finished hash.
    uint64_t c = s->stateHash();
    mix(&c, sizeof c);
  }
  return h;
}

}  // namespace fw
