#pragma once
// A sound recipe: how the synthesiser builds one clip from layers of noise, tones, click trains
// and shock pulses, then echoes, reverb, saturation and normalisation. Recipes are scene data
// (data/sounds/NAME.json, one clip per file, the clip named after the file); the parser that
// reads them and the exact JSON form are in sound_recipe_parser.cpp.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct FilterSpec {
  enum class Type { Lowpass, Highpass, Bandpass, Peak };
  Type type = Type::Lowpass;
  float freq = 1000.0f;     // Hz at the layer's start
  float freqEnd = 0.0f;     // Hz at the end of the sweep; 0 keeps freq
  float sweep = 0.0f;       // seconds the sweep takes (exponential in frequency); 0: the layer's length
  float q = 0.7071f;
  float gainDb = 0.0f;      // Peak only
};

// Attack (linear), hold, then an exponential decay towards `sustain`; `decay` is the time to
// fall by 60 dB (0: no decay). `release` fades the layer's last seconds to silence.
struct EnvelopeSpec {
  float attack = 0.001f;
  float hold = 0.0f;
  float decay = 0.0f;
  float sustain = 0.0f;
  float release = 0.0f;
};

// A modulator: `rate` Hz, `depth` 0..1 (amplitude) or fraction of frequency (pitch).
struct ModSpec {
  enum class Shape { Sine, Random };
  Shape shape = Shape::Random;
  float rate = 0.0f;
  float depth = 0.0f;
  bool active() const { return rate > 0.0f && depth > 0.0f; }
};

struct LayerSpec {
  // Noise: coloured noise. Tone: additive partials with a pitch sweep. Impulses: a random train
  // of tiny clicks (crackle, sputter, debris). Pulse: one N-shaped shock wave (the crack).
  enum class Kind { Noise, Tone, Impulses, Pulse };
  enum class NoiseColor { White, Pink, Brown };
  enum class Sweep { Exp, Linear, Decay };

  Kind kind = Kind::Noise;
  float start = 0.0f;     // seconds into the clip
  float duration = 0.0f;  // seconds; 0: to the clip's end
  float gain = 1.0f;
  EnvelopeSpec env;
  std::vector<FilterSpec> filters;  // applied in order
  ModSpec am;                       // amplitude flutter

  // Noise
  NoiseColor color = NoiseColor::White;

  // Tone
  float freq = 440.0f;
  float freqEnd = 0.0f;  // 0 keeps freq
  Sweep curve = Sweep::Exp;
  float sweep = 0.0f;    // Exp, Linear: sweep time (0: the layer's length); Decay: time constant
  std::vector<float> harmonics{1.0f};  // amplitude of partial 1, 2, 3, ...
  ModSpec vibrato;                     // pitch modulation (depth as a fraction of frequency)

  // Impulses
  float rate = 100.0f;      // clicks per second at the start
  float rateEnd = -1.0f;    // at the end (linear in between); negative keeps rate
  float clickMin = 0.0005f; // decay time constant of one click, seconds (log-uniform)
  float clickMax = 0.002f;
  float ampMin = 0.1f;
  float ampMax = 1.0f;
  float ampCurve = 2.0f;    // amp = min + (max - min) * u^curve: above 1 most clicks are soft
  float clickFreqMin = 1500.0f;  // resonance of one click, Hz (log-uniform)
  float clickFreqMax = 5000.0f;
  float tonal = 0.3f;            // 0: pure noise clicks, 1: pure damped sines

  // Pulse
  float width = 0.002f;  // seconds from the positive to the negative peak
};

struct EchoSpec {
  float delay = 0.2f;    // seconds after the dry sound
  float gain = 0.3f;
  float lowpass = 0.0f;  // Hz, 0: unfiltered
  float spread = 0.03f;  // seconds over which the reflection is smeared (a rough, wide surface)
};

struct ReverbSpec {
  float mix = 0.0f;       // 0: no reverb
  float time = 1.5f;      // seconds to fall by 60 dB
  float damping = 4000.0f;// Hz: high frequencies die sooner above this
  float predelay = 0.02f; // seconds
  float size = 1.0f;      // scales the comb delays (room size)
};

struct SoundRecipe {
  std::string name;    // clip name: the file's stem
  std::string source;  // file it came from, for messages
  std::string text;    // that file's JSON as read (what a kept clip is found again by)
  std::optional<uint64_t> seed;  // fixed seed; without it the clip's name seeds it
  float duration = 1.0f;
  std::vector<LayerSpec> layers;
  std::vector<EchoSpec> echoes;
  ReverbSpec reverb;
  float saturate = 0.0f;   // tanh drive; 0: none
  float peak = 0.89f;      // normalised peak (-1 dBFS)
  float fadeIn = 0.0f;
  float fadeOut = 0.01f;   // one-shots only
  float loopCrossfade = 0.0f;  // > 0: the clip loops; its length is duration - loopCrossfade
  bool loops() const { return loopCrossfade > 0.0f; }
};

// Parses one recipe. On failure returns nothing and sets `error` to
// "FILE: FIELD: what is wrong", FIELD being a path such as layers[2].filters[0].freq.
std::optional<SoundRecipe> parseSoundRecipe(std::string_view json, std::string_view file,
                                            std::string& error);

struct RecipeSet {
  std::vector<SoundRecipe> recipes;  // sorted by name
  std::vector<std::string> errors;   // one message per bad file; the good files still load
  bool ok() const { return errors.empty(); }
};

// Reads every *.json in `dir` (non-recursive). A missing folder is one error.
RecipeSet loadSoundRecipes(const std::filesystem::path& dir);

}  // namespace fw
