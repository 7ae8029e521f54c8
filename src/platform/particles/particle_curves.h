#pragma once
// Values that vary: piecewise-linear curves over a normalised time, "constant or random
// between two constants or a curve" (MinMaxCurve), colour gradients and their min/max form.
// These are authoring types: the simulation bakes the per-particle ones into small tables.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace fw {

struct CurveKey {
  float time = 0.0f;  // in [0, 1]
  float value = 0.0f;
  bool operator==(const CurveKey&) const = default;
};

// Piecewise linear through its keys (sorted by time). Before the first key and after the last
// the end values hold; no keys evaluates to 1 (a neutral multiplier).
struct Curve {
  std::vector<CurveKey> keys;

  float evaluate(float t) const;
  static Curve linear(float from, float to) { return Curve{{{0.0f, from}, {1.0f, to}}}; }
  bool operator==(const Curve&) const = default;
};

// A float that is a constant, random between two constants (drawn per particle or per use),
// or a curve over a normalised time (for start values: the emitter's time within its duration).
struct MinMaxCurve {
  enum class Mode : uint8_t { Constant, RandomBetween, Curve };
  Mode mode = Mode::Constant;
  float min = 0.0f;  // RandomBetween's lower constant; equals max for a constant
  float max = 0.0f;  // the constant, or RandomBetween's upper constant
  Curve curve;       // Curve mode, scaled by multiplier
  float multiplier = 1.0f;

  static MinMaxCurve constant(float v) { return MinMaxCurve{Mode::Constant, v, v, {}, 1.0f}; }
  static MinMaxCurve between(float a, float b) { return MinMaxCurve{Mode::RandomBetween, a, b, {}, 1.0f}; }
  static MinMaxCurve overTime(Curve c, float multiplier = 1.0f) {
    return MinMaxCurve{Mode::Curve, 0.0f, 0.0f, std::move(c), multiplier};
  }

  // t: normalised time for Curve mode; random01: a draw in [0, 1] for RandomBetween.
  float evaluate(float t, float random01) const {
    switch (mode) {
      case Mode::Constant: return max;
      case Mode::RandomBetween: return min + (max - min) * random01;
      case Mode::Curve: return curve.evaluate(t) * multiplier;
    }
    return max;
  }
  // Sets a constant in place (what components do between plays: "start rotation := 30").
  void setConstant(float v) { *this = constant(v); }
  void setBetween(float a, float b) { *this = between(a, b); }
  bool isConstant() const { return mode == Mode::Constant; }
  bool operator==(const MinMaxCurve&) const = default;
};

struct ColorKey {
  float time = 0.0f;
  glm::vec3 color{1.0f};  // linear RGB, may exceed 1
  bool operator==(const ColorKey&) const = default;
};

struct AlphaKey {
  float time = 0.0f;
  float alpha = 1.0f;
  bool operator==(const AlphaKey&) const = default;
};

// Colour keys and alpha keys interpolated separately. No colour keys: white; no alpha keys:
// opaque (so setting only colour keys keeps the default opacity of 1).
struct ColorGradient {
  std::vector<ColorKey> colorKeys;
  std::vector<AlphaKey> alphaKeys;

  glm::vec4 evaluate(float t) const;
  static ColorGradient twoColors(const glm::vec4& a, const glm::vec4& b) {
    return ColorGradient{{{0.0f, glm::vec3(a)}, {1.0f, glm::vec3(b)}}, {{0.0f, a.a}, {1.0f, b.a}}};
  }
  bool operator==(const ColorGradient&) const = default;
};

// A start colour: one colour, random between two colours, or a gradient over the duration.
struct MinMaxGradient {
  enum class Mode : uint8_t { Color, TwoColors, Gradient };
  Mode mode = Mode::Color;
  glm::vec4 colorMin{1.0f};  // TwoColors' first colour; equals colorMax for one colour
  glm::vec4 colorMax{1.0f};  // the colour, or TwoColors' second colour
  ColorGradient gradient;

  static MinMaxGradient color(const glm::vec4& c) { return MinMaxGradient{Mode::Color, c, c, {}}; }
  static MinMaxGradient twoColors(const glm::vec4& a, const glm::vec4& b) {
    return MinMaxGradient{Mode::TwoColors, a, b, {}};
  }
  static MinMaxGradient overTime(ColorGradient g) { return MinMaxGradient{Mode::Gradient, {1, 1, 1, 1}, {1, 1, 1, 1}, std::move(g)}; }

  glm::vec4 evaluate(float t, float random01) const {
    switch (mode) {
      case Mode::Color: return colorMax;
      case Mode::TwoColors:  // glm's sum a component at a time (its operators are left as calls)
        return glm::vec4(colorMin.r + (colorMax.r - colorMin.r) * random01, colorMin.g + (colorMax.g - colorMin.g) * random01,
                         colorMin.b + (colorMax.b - colorMin.b) * random01, colorMin.a + (colorMax.a - colorMin.a) * random01);
      case Mode::Gradient: return gradient.evaluate(t);
    }
    return colorMax;
  }
  void setColor(const glm::vec4& c) { *this = color(c); }
  bool operator==(const MinMaxGradient&) const = default;
};

// sRGB-encoded channel (0..1) to linear, for colours authored as "#rrggbb".
float srgbToLinear(float c);
float linearToSrgb(float c);

}  // namespace fw
