// The preview's fireworks are made the way a particle system would leave them a moment after
// each burst: stars flown out on drag-and-gravity paths, each with a fading trail of older
// positions, plus glitter, a fountain on the ground, smoke, lights, a scorch mark and a label.
#include "preview_scene.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/text_layout.h"

namespace fw::preview {
namespace {

constexpr float kPi = 3.14159265f;
const glm::vec3 kGravity(0.0f, -9.8f, 0.0f);

// Small deterministic generator, so the still is the same every run.
struct Rng {
  explicit Rng(uint32_t seed) : s(seed * 0x9E3779B9u + 0x7F4A7C15u) {
    for (int i = 0; i < 8; ++i) next();  // xorshift starts poorly from small seeds
  }
  uint32_t s;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (s >> 8) * (1.0f / 16777216.0f);
  }
  float range(float a, float b) { return a + (b - a) * next(); }
  glm::vec3 onSphere() {
    const float z = range(-1.0f, 1.0f), a = range(0.0f, 2.0f * kPi), r = std::sqrt(1.0f - z * z);
    return {r * std::cos(a), z, r * std::sin(a)};
  }
};

// Position and velocity after t seconds for a star thrown at v0 with air drag k.
void flight(const glm::vec3& origin, const glm::vec3& v0, float k, float t, glm::vec3& pos, glm::vec3& vel) {
  const float e = std::exp(-k * t);
  // Drag slows the throw; gravity pulls towards a terminal fall speed of g / k.
  pos = origin + v0 * (1.0f - e) / k + kGravity / k * (t - (1.0f - e) / k);
  vel = v0 * e + kGravity / k * (1.0f - e);
}

ParticleInstance particle(const glm::vec3& p, float size, const glm::vec3& v, const glm::vec4& c, uint16_t frame = 0) {
  ParticleInstance q{};
  q.position = p;
  q.setSize(size);
  q.setVelocity(v);
  q.setRotation(0.0f);
  q.setColor(c);
  q.frame = frame;
  return q;
}

struct Burst {
  glm::vec3 centre;
  float speed;        // initial star speed
  float drag;
  float age;          // seconds since the burst
  int stars;
  glm::vec3 colour;   // HDR star colour
  glm::vec3 trailColour;
  float starSize;
  int trailPoints;
  float trailStep;    // seconds between trail points
  uint32_t seed;
};

// Stars as bright heads, each with a trail of short streaks along its older path (a peony).
// The trail pieces are stretched along the velocity, so they join into one line.
void peony(const Burst& b, DrawList& list) {
  ParticleBatch heads, trails;
  heads.texture.name = "soft_dot";
  trails.texture.name = "soft_dot";
  trails.mode = BillboardMode::Stretched;
  trails.lengthScale = b.trailStep / 0.05f * 1.3f;  // one piece spans the gap to the next
  Rng rng(b.seed);
  for (int i = 0; i < b.stars; ++i) {
    const glm::vec3 dir = rng.onSphere();
    const float sp = b.speed * rng.range(0.85f, 1.05f);
    const float flicker = rng.range(0.6f, 1.2f);
    for (int k = 0; k < b.trailPoints; ++k) {
      const float t = b.age - k * b.trailStep;
      if (t <= 0.02f) break;
      glm::vec3 p, v;
      flight(b.centre, dir * sp, b.drag, t, p, v);
      const float fade = 1.0f - static_cast<float>(k) / b.trailPoints;
      if (k == 0) {
        heads.instances.push_back(particle(p, b.starSize, v, glm::vec4(b.colour * flicker, 1.0f)));
      } else {
        const glm::vec3 c = b.trailColour * (fade * fade) * flicker;
        trails.instances.push_back(particle(p, b.starSize * (0.25f + 0.25f * fade), v, glm::vec4(c, 1.0f)));
      }
    }
  }
  list.particles.push_back(std::move(trails));
  list.particles.push_back(std::move(heads));
}

// Stars drawn as single streaks stretched along their velocity (the renderer's stretched
// billboards), with long drooping tails: a willow.
ParticleBatch willow(const Burst& b, ParticleBatch* tails) {
  ParticleBatch batch;
  batch.texture.name = "spark";
  batch.blend = BlendMode::Additive;
  batch.mode = BillboardMode::Stretched;
  batch.lengthScale = 3.0f;
  tails->texture.name = "soft_dot";
  tails->blend = BlendMode::Additive;
  tails->mode = BillboardMode::Stretched;
  tails->lengthScale = b.trailStep / 0.05f * 1.3f;
  Rng rng(b.seed);
  for (int i = 0; i < b.stars; ++i) {
    const glm::vec3 dir = rng.onSphere();
    const float sp = b.speed * rng.range(0.8f, 1.05f);
    glm::vec3 p, v;
    flight(b.centre, dir * sp, b.drag, b.age, p, v);
    batch.instances.push_back(particle(p, b.starSize, v, glm::vec4(b.colour * rng.range(0.7f, 1.2f), 1.0f)));
    for (int k = 1; k < b.trailPoints; ++k) {
      const float t = b.age - k * b.trailStep;
      if (t <= 0.02f) break;
      flight(b.centre, dir * sp, b.drag, t, p, v);
      const float fade = 1.0f - static_cast<float>(k) / b.trailPoints;
      tails->instances.push_back(
          particle(p, b.starSize * (0.35f + 0.3f * fade), v, glm::vec4(b.trailColour * fade * fade * fade, 1.0f)));
    }
  }
  return batch;
}

// White flashes scattered through a burst: crackling glitter.
ParticleBatch glitter(const glm::vec3& centre, float radius, int count, uint32_t seed) {
  ParticleBatch batch;
  batch.texture.name = "flare";
  batch.blend = BlendMode::Additive;
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    const glm::vec3 p = centre + rng.onSphere() * radius * std::cbrt(rng.range(0.2f, 1.0f));
    const float b = std::pow(rng.next(), 3.0f) * 14.0f + 0.5f;
    batch.instances.push_back(particle(p, rng.range(0.25f, 0.6f), glm::vec3(0.0f), glm::vec4(b, b * 0.95f, b * 0.85f, 1.0f)));
  }
  return batch;
}

// A fountain of sparks thrown up from the battery's top.
ParticleBatch fountain(const glm::vec3& nozzle, int count, uint32_t seed) {
  ParticleBatch batch;
  batch.texture.name = "spark";
  batch.blend = BlendMode::Additive;
  batch.mode = BillboardMode::Stretched;
  batch.lengthScale = 1.2f;
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    const float a = rng.range(0.0f, 2.0f * kPi), spread = rng.range(0.0f, 0.22f);
    const glm::vec3 v0 = glm::normalize(glm::vec3(std::cos(a) * spread, 1.0f, std::sin(a) * spread)) * rng.range(4.0f, 8.0f);
    const float t = rng.range(0.02f, 1.3f);
    glm::vec3 p, v;
    flight(nozzle, v0, 0.6f, t, p, v);
    if (p.y < 0.05f) continue;
    const float heat = 1.0f - t / 1.3f;
    const glm::vec3 c = glm::mix(glm::vec3(1.5f, 0.45f, 0.1f), glm::vec3(6.0f, 3.8f, 1.4f), heat);
    batch.instances.push_back(particle(p, 0.035f + 0.025f * heat, v, glm::vec4(c, 1.0f)));
  }
  return batch;
}

ParticleBatch smoke(const glm::vec3& centre, glm::vec3 extent, int count, float size, float alpha, uint32_t seed) {
  ParticleBatch batch;
  batch.texture.name = "smoke";
  batch.blend = BlendMode::Alpha;
  batch.softDistance = 1.0f;
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    const glm::vec3 p = centre + glm::vec3(rng.range(-1, 1), rng.range(-1, 1), rng.range(-1, 1)) * extent;
    ParticleInstance q = particle(p, size * rng.range(0.7f, 1.3f), glm::vec3(0.0f), glm::vec4(0.55f, 0.55f, 0.6f, alpha));
    q.setRotation(rng.range(0.0f, 360.0f));
    batch.instances.push_back(q);
  }
  return batch;
}

}  // namespace

DrawList buildScene(int width, int height) {
  DrawList list;
  list.camera = CameraDraw::lookAt({0.0f, 1.5f, -9.0f}, {0.0f, 7.0f, 14.0f}, 60.0f);
  list.environment.time = 12.5f;

  // Bursts, far away and high, each a moment after it broke.
  const Burst red{{-32.0f, 29.0f, 60.0f}, 24.0f, 1.6f, 1.2f, 520, {14.0f, 2.2f, 0.9f}, {3.0f, 0.8f, 0.2f}, 0.55f, 10, 0.06f, 11u};
  const Burst green{{34.0f, 25.0f, 60.0f}, 22.0f, 1.7f, 0.9f, 420, {2.0f, 12.0f, 3.5f}, {0.5f, 2.6f, 0.8f}, 0.5f, 8, 0.05f, 23u};
  const Burst blue{{16.0f, 46.0f, 84.0f}, 25.0f, 1.6f, 0.65f, 400, {3.0f, 5.0f, 16.0f}, {1.0f, 1.6f, 5.0f}, 0.6f, 7, 0.05f, 37u};
  const Burst gold{{-5.0f, 22.0f, 44.0f}, 19.0f, 1.3f, 2.0f, 380, {10.0f, 6.5f, 2.2f}, {3.0f, 1.6f, 0.45f}, 0.3f, 28, 0.07f, 51u};
  peony(red, list);
  peony(green, list);
  peony(blue, list);
  ParticleBatch willowTails;
  list.particles.push_back(willow(gold, &willowTails));
  list.particles.push_back(std::move(willowTails));
  list.particles.push_back(glitter(green.centre, 12.0f, 700, 71u));

  // The battery on the ground, with a fountain burning on top and a scorch mark beside it.
  const glm::vec3 battery(0.9f, 0.0f, -3.0f);
  list.particles.push_back(fountain(battery + glm::vec3(0.0f, 0.72f, 0.0f), 700, 91u));
  list.particles.push_back(smoke(battery + glm::vec3(0.3f, 1.4f, 0.6f), {1.0f, 0.7f, 0.6f}, 10, 1.6f, 0.09f, 101u));
  list.particles.push_back(smoke(red.centre + glm::vec3(2.0f, -2.0f, 0.0f), {7.0f, 5.0f, 4.0f}, 40, 11.0f, 0.10f, 111u));
  list.particles.push_back(smoke(gold.centre + glm::vec3(0.0f, 1.0f, 0.0f), {5.0f, 4.0f, 4.0f}, 28, 10.0f, 0.10f, 113u));

  MeshDraw body;
  body.mesh.kind = MeshKind::Cylinder;
  body.model = glm::scale(glm::translate(glm::mat4(1.0f), battery + glm::vec3(0, 0.35f, 0)), glm::vec3(0.7f, 0.7f, 0.7f));
  body.material.texture.name = "paper_red";
  body.material.tiling = {2.0f, 1.0f};
  body.material.specular = 0.15f;
  list.meshes.push_back(body);
  MeshDraw lid = body;
  lid.model = glm::scale(glm::translate(glm::mat4(1.0f), battery + glm::vec3(0, 0.71f, 0)), glm::vec3(0.74f, 0.03f, 0.74f));
  lid.material.texture.name = "cardboard";
  lid.material.tiling = {1.0f, 1.0f};
  list.meshes.push_back(lid);
  MeshDraw box;  // a spare cake waiting its turn
  box.mesh.kind = MeshKind::Box;
  box.model = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(-1.6f, 0.25f, -2.2f)), glm::radians(25.0f), glm::vec3(0, 1, 0));
  box.model = glm::scale(box.model, glm::vec3(0.8f, 0.5f, 0.8f));
  box.material.texture.name = "paper_stripes";
  list.meshes.push_back(box);
  MeshDraw fuse;
  fuse.mesh.kind = MeshKind::Cylinder;
  fuse.model = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(-1.6f, 0.55f, -2.62f)), glm::radians(-35.0f), glm::vec3(1, 0, 0));
  fuse.model = glm::scale(fuse.model, glm::vec3(0.035f, 0.22f, 0.035f));
  fuse.material.texture.name = "fuse";
  fuse.material.tiling = {1.0f, 2.0f};
  list.meshes.push_back(fuse);

  DecalDraw scorch;
  scorch.position = battery + glm::vec3(-1.1f, 0.001f, -0.5f);
  scorch.size = {1.6f, 1.6f};
  scorch.rotationY = 40.0f;
  scorch.texture.name = "scorch";
  list.decals.push_back(scorch);
  DecalDraw scorch2 = scorch;
  scorch2.position = battery + glm::vec3(1.5f, 0.001f, 0.4f);
  scorch2.size = {1.8f, 1.8f};
  scorch2.rotationY = 160.0f;
  list.decals.push_back(scorch2);

  // Lights: the fountain's warm glow on the ground, and the bursts lighting the whole field.
  list.lights.push_back({battery + glm::vec3(0.0f, 1.3f, 0.0f), {1.0f, 0.62f, 0.28f}, 5.0f, 9.0f, true});
  list.lights.push_back({red.centre, {1.0f, 0.35f, 0.2f}, 1.6f, 120.0f, true});
  list.lights.push_back({green.centre, {0.35f, 1.0f, 0.45f}, 1.3f, 120.0f, true});
  list.lights.push_back({gold.centre, {1.0f, 0.75f, 0.4f}, 1.4f, 100.0f, false});

  // Label, as the app shows the item's name.
  TextLayout text(FontAtlas::defaultAtlas(), TextLayout::screenScale(width, height));
  const float s = text.scale();
  TextStyle title;
  title.pixelSize = 34.0f;
  title.bold = true;
  title.shadow = true;
  title.color = {1.0f, 0.93f, 0.78f, 1.0f};
  text.layout("Battery \u00ABGolden Willow\u00BB", {28.0f * s, 24.0f * s}, title, list.ui);
  TextStyle hint;
  hint.pixelSize = 20.0f;
  hint.shadow = true;
  hint.color = {0.85f, 0.88f, 1.0f, 0.85f};
  text.layout("Tap the fuse to light it", {28.0f * s, 68.0f * s}, hint, list.ui);
  return list;
}

}  // namespace fw::preview
