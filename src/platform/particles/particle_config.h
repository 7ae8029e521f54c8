#pragma once
// What an emitter is: its modules (main, emission, shape, colour, size, damping, texture sheet,
// sub-emitters, renderer) as plain structs with defaults. A ParticleSystem runs one; JSON reads
// and writes one (particle_json.h). Modules other than main, emission, shape and renderer are
// off until enabled (in JSON: present).
//
// Axes follow the engine: the emitter's local +Z is its forward axis. Cones, hemispheres and
// boxes emit along +Z; circles lie in the XY plane and emit outward in it.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/particles/particle_curves.h"
#include "platform/render/draw_list.h"

namespace fw {

enum class SimulationSpace : uint8_t {
  Local,  // particles live in the emitter's frame and move with it
  World,  // particles are left behind where they were born
};

enum class EmitterShape : uint8_t { Cone, Sphere, Hemisphere, Circle, Box };
enum class EmitFrom : uint8_t { Volume, Surface };
enum class SubEmitterTrigger : uint8_t { Birth, Death };

struct ParticleSubEmitter;

struct ParticleConfig {
  struct MainModule {
    float duration = 5.0f;  // seconds of emission per cycle
    bool looping = true;
    MinMaxCurve startDelay = MinMaxCurve::constant(0.0f);       // drawn at play()
    MinMaxCurve startLifetime = MinMaxCurve::constant(5.0f);    // seconds
    MinMaxCurve startSpeed = MinMaxCurve::constant(5.0f);       // units per second
    MinMaxCurve startSize = MinMaxCurve::constant(1.0f);        // full width, units
    MinMaxCurve startRotation = MinMaxCurve::constant(0.0f);    // degrees about the view axis
    MinMaxGradient startColor = MinMaxGradient::color(glm::vec4(1.0f));
    float startSizeMultiplier = 1.0f;
    float gravityModifier = 0.0f;  // scale of (0, -9.81, 0) world units/s²
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 100000;  // a guard against runaway emission; storage grows only as needed
    bool playOnAwake = true;   // the system plays as soon as it is made
    bool operator==(const MainModule&) const = default;
  };

  struct Burst {
    float time = 0.0f;   // seconds into the cycle
    int countMin = 30;   // particles per firing, drawn in [countMin, countMax]
    int countMax = 30;
    int cycles = 1;      // firings per cycle; 0 repeats until the end of the duration
    float interval = 0.01f;  // seconds between firings
    bool operator==(const Burst&) const = default;
  };

  struct EmissionModule {
    bool enabled = true;
    MinMaxCurve rateOverTime = MinMaxCurve::constant(10.0f);  // particles per second
    std::vector<Burst> bursts;
    bool operator==(const EmissionModule&) const = default;
  };

  struct ShapeModule {
    bool enabled = true;  // off: every particle starts at the origin moving along +Z
    EmitterShape type = EmitterShape::Cone;
    float angle = 25.0f;   // cone half-angle, degrees
    float radius = 1.0f;   // cone base, sphere, hemisphere, circle
    float length = 0.0f;   // cone: emit from volume fills this far along each ray (0: base only)
    glm::vec3 boxSize{1.0f};
    EmitFrom emitFrom = EmitFrom::Volume;
    bool directionFromShape = true;  // false: every particle moves along +Z
    float randomDirection = 0.0f;    // 0..1 blend from the shape's direction to a random one
    glm::vec3 position{0.0f};        // offset of the shape in the emitter's frame
    glm::vec3 rotation{0.0f};        // Euler degrees of the shape (R = Ry·Rx·Rz)
    bool operator==(const ShapeModule&) const = default;
  };

  struct ColorOverLifetimeModule {
    bool enabled = false;
    ColorGradient color;  // multiplies the start colour
    bool operator==(const ColorOverLifetimeModule&) const = default;
  };

  struct SizeOverLifetimeModule {
    bool enabled = false;
    Curve size;  // multiplies the start size
    bool operator==(const SizeOverLifetimeModule&) const = default;
  };

  struct VelocityDampingModule {
    bool enabled = false;
    float drag = 0.0f;  // 1/s: speed decays as exp(-drag·t)
    bool operator==(const VelocityDampingModule&) const = default;
  };

  struct TextureSheetModule {
    bool enabled = false;
    int columns = 1;
    int rows = 1;
    // Start frame as a fraction of the sheet's frame count, [0, 1): frame k of an n-frame sheet
    // is k / n (the scene data convention "frame index × 1/16").
    MinMaxCurve startFrame = MinMaxCurve::constant(0.0f);
    // Fraction of the sheet advanced over the particle's life, added to the start frame.
    // Constant 0 (default) keeps the start frame; the curve 0→1 plays the sheet once per life.
    MinMaxCurve frameOverTime = MinMaxCurve::constant(0.0f);
    float cycles = 1.0f;  // times frameOverTime runs through the sheet per life
    int frameCount() const { return columns * rows; }
    bool operator==(const TextureSheetModule&) const = default;
  };

  struct RendererModule {
    BillboardMode mode = BillboardMode::CameraFacing;
    BlendMode blend = BlendMode::Additive;
    std::string texture = "soft_dot";
    float lengthScale = 1.0f;  // stretched billboards
    float softDistance = 0.25f;  // depth fade where particles meet geometry; 0: off
    bool lit = true;             // alpha-blended particles take the scene's lights
    bool operator==(const RendererModule&) const = default;
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  ColorOverLifetimeModule colorOverLifetime;
  SizeOverLifetimeModule sizeOverLifetime;
  VelocityDampingModule velocityDamping;
  TextureSheetModule textureSheet;
  std::vector<ParticleSubEmitter> subEmitters;
  RendererModule renderer;

  bool operator==(const ParticleConfig& o) const;
};

// A child system owned by the parent. Birth: it emits, following each live parent particle, by
// its own emission module run on the parent particle's age (trails). Death: at each dying
// particle's position it runs its emission module from the moment of death (crackles, pops);
// bursts give the pop, a rate gives a short fizz, both end with the child's duration.
struct ParticleSubEmitter {
  SubEmitterTrigger trigger = SubEmitterTrigger::Death;
  ParticleConfig config;
  bool inheritColor = false;     // multiply the child's start colour by the parent's colour
  bool inheritSize = false;      // multiply the child's start size by the parent's size
  float inheritVelocity = 0.0f;  // fraction of the parent's velocity added to the child's
  bool operator==(const ParticleSubEmitter&) const = default;
};

inline bool ParticleConfig::operator==(const ParticleConfig& o) const {
  return main == o.main && emission == o.emission && shape == o.shape &&
         colorOverLifetime == o.colorOverLifetime && sizeOverLifetime == o.sizeOverLifetime &&
         velocityDamping == o.velocityDamping && textureSheet == o.textureSheet &&
         subEmitters == o.subEmitters && renderer == o.renderer;
}

}  // namespace fw
