// Sound recipe files: data/sounds/NAME.json, one clip per file; the clip is named after the file
// (so names are unique by construction and a message can point at one file). Every field is
// optional unless marked (required); unknown fields are errors, so a typo never goes unnoticed.
//
// {
//   "duration": 2.5,                   (required) seconds, 0.01..30
//   "seed": 7,                         fixed seed (integer); default: derived from the name
//   "peak": 0.89,                      normalised peak, 0..1
//   "saturate": 1.5,                   tanh drive applied before normalising (0: none)
//   "fade_in": 0, "fade_out": 0.01,    seconds (fade_out is ignored by looping clips)
//   "loop": { "crossfade": 0.3 },      make the clip loop seamlessly; length = duration - crossfade
//   "layers": [                        (required, at least one)
//     { "type": "noise" | "tone" | "impulses" | "pulse",          (required)
//       "start": 0, "duration": 0,     seconds; duration 0 runs to the clip's end
//       "gain": 1,
//       "env": { "attack": 0.001, "hold": 0, "decay": 0, "sustain": 0, "release": 0 },
//              decay = seconds to fall 60 dB towards sustain (0: no decay)
//       "filters": [ { "type": "lowpass" | "highpass" | "bandpass" | "peak",
//                      "freq": 1000, "freq_end": 0, "sweep": 0, "q": 0.707, "gain_db": 0 } ],
//       "am": { "shape": "random" | "sine", "rate": 0, "depth": 0 },
//       noise:    "color": "white" | "pink" | "brown"
//       tone:     "freq": 440, "freq_end": 0, "curve": "exp" | "linear" | "decay", "sweep": 0,
//                 "harmonics": [1, 0.5, ...], "vibrato": { "shape", "rate", "depth" }
//       impulses: "rate": 100, "rate_end": -1, "click": [min, max] (decay constants, s),
//                 "amp": [min, max], "amp_curve": 2, "click_freq": [min, max], "tonal": 0.3
//       pulse:    "width": 0.002
//     } ],
//   "echoes": [ { "delay": 0.2, "gain": 0.3, "lowpass": 0, "spread": 0.03 } ],
//   "reverb": { "mix": 0.3, "time": 1.5, "damping": 4000, "predelay": 0.02, "size": 1 }
// }
#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/audio/sound_recipe.h"
#include "platform/core/json_nesting.h"
#include "platform/core/text_position.h"

namespace fw {
namespace {

using nlohmann::json;

// Thrown inside the parser only; parseSoundRecipe turns it into a message.
struct FieldError {
  // Path within the JSON, built up by join() and index() as the parser descends.
  std::string field;
  // Holds no file name; parseSoundRecipe puts the file and the field in front of it.
  std::string message;
};

// An empty path stands for the top level and adds no dot: "" and "peak" give "peak", while
// "layers[0]" and "gain" give "layers[0].gain".
std::string join(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string index(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// Type and value for a message, such as: string "loud". A value whose dump is longer than 40
// characters is cut to 37 plus three dots, so a large array cannot flood the error text.
std::string describe(const json& v) {
  std::string s = v.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return std::string(v.type_name()) + " " + s;
}

// Stream formatting keeps limits short in messages: 23000 prints as 23000 and 0.00005 as 5e-05,
// where std::to_string would pad or round to six decimals.
std::string fmt(double v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

void requireObject(const json& j, const std::string& path) {
  if (!j.is_object()) throw FieldError{path.empty() ? "(top level)" : path, "expected an object, got " + describe(j)};
}

// Expects obj to be an object already, so callers go through requireObject or optionalObject
// first. It throws at the first key not in the list. A new field must be added to its caller's
// list as well as read, or files using it are rejected.
void checkKeys(const json& obj, const std::string& path, std::initializer_list<std::string_view> allowed) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
    std::string list;
    for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    throw FieldError{join(path, it.key()), "unknown field (allowed here: " + list + ")"};
  }
}

// Returns def only when the key is absent, and without checking it against lo and hi; a key
// present with null or a string is an error. For a required field def is never returned, so its
// value there does not matter.
float number(const json& obj, const std::string& path, std::string_view key, float def, double lo, double hi,
             bool required = false) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) throw FieldError{join(path, key), "required number is missing"};
    return def;
  }
  if (!it->is_number()) throw FieldError{join(path, key), "expected a number, got " + describe(*it)};
  double v = it->get<double>();
  // The limits are tested on the double, before narrowing to float, and both ends are allowed.
  if (!(v >= lo && v <= hi))
    throw FieldError{join(path, key), "must be between " + fmt(lo) + " and " + fmt(hi) + " (got " + fmt(v) + ")"};
  return static_cast<float>(v);
}

// A [min, max] pair of numbers within [lo, hi], min <= max.
void range(const json& obj, const std::string& path, std::string_view key, float& mn, float& mx, double lo,
           double hi) {
  // An absent key leaves mn and mx as they were, so the defaults set in LayerSpec stand. Both are
  // written only after every check has passed.
  auto it = obj.find(key);
  if (it == obj.end()) return;
  std::string field = join(path, key);
  if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    throw FieldError{field, "expected [min, max], got " + describe(*it)};
  double a = (*it)[0].get<double>(), b = (*it)[1].get<double>();
  // Comparing a with lo, b with hi and a with b is enough to hold both ends inside the limits.
  // Equal ends are allowed and pin the value: [0.5, 0.5] passes for "amp".
  if (!(a >= lo && b <= hi && a <= b))
    throw FieldError{field, "needs " + fmt(lo) + " <= min <= max <= " + fmt(hi) + " (got [" + fmt(a) + ", " +
                                fmt(b) + "])"};
  mn = static_cast<float>(a);
  mx = static_cast<float>(b);
}

// Maps a string to its enum value by exact, case-sensitive match. The list of names is built first
// because both errors quote it; a value that is not a string falls through to the same error as an
// unknown name.
template <typename E>
E choice(const json& obj, const std::string& path, std::string_view key, E def,
         std::initializer_list<std::pair<std::string_view, E>> options, bool required = false) {
  auto it = obj.find(key);
  std::string list;
  for (auto& o : options) list += (list.empty() ? "\"" : ", \"") + std::string(o.first) + "\"";
  if (it == obj.end()) {
    if (required) throw FieldError{join(path, key), "required field is missing (one of " + list + ")"};
    return def;
  }
  if (it->is_string()) {
    std::string s = it->get<std::string>();
    for (auto& o : options)
      if (o.first == s) return o.second;
  }
  throw FieldError{join(path, key), "expected one of " + list + ", got " + describe(*it)};
}

// Null means the key is absent; a value of the wrong type throws instead. The pointer refers into
// the parsed document, so it must not outlive the json object held by parseSoundRecipe.
const json* optionalObject(const json& obj, const std::string& path, std::string_view key) {
  auto it = obj.find(key);
  if (it == obj.end()) return nullptr;
  requireObject(*it, join(path, key));
  return &*it;
}

// Only the container is checked here. Callers check the elements themselves, since an array may
// mix types.
const json* optionalArray(const json& obj, const std::string& path, std::string_view key) {
  auto it = obj.find(key);
  if (it == obj.end()) return nullptr;
  if (!it->is_array()) throw FieldError{join(path, key), "expected an array, got " + describe(*it)};
  return &*it;
}

// Upper limit for every frequency field, kept under 24000 Hz, which is half of kAudioSampleRate
// and the highest frequency that rate can carry.
constexpr double kMaxHz = 23000.0;

// maxDepth differs by use: 1.0 for amplitude, but 0.5 for vibrato, where depth is a fraction of
// the frequency. Rate and depth both default to 0, so an object that gives only one of them yields
// a modulator whose active() is false.
ModSpec parseMod(const json& j, const std::string& path, double maxDepth) {
  requireObject(j, path);
  checkKeys(j, path, {"shape", "rate", "depth"});
  ModSpec m;
  m.shape = choice(j, path, "shape", ModSpec::Shape::Random,
                   {{"random", ModSpec::Shape::Random}, {"sine", ModSpec::Shape::Sine}});
  m.rate = number(j, path, "rate", 0.0f, 0.0, 2000.0);
  m.depth = number(j, path, "depth", 0.0f, 0.0, maxDepth);
  return m;
}

// Called on raw array elements, hence the object check. The type and freq must be given; gain_db
// is accepted for every type, though it has meaning only for "peak".
FilterSpec parseFilter(const json& j, const std::string& path) {
  requireObject(j, path);
  checkKeys(j, path, {"type", "freq", "freq_end", "sweep", "q", "gain_db"});
  FilterSpec f;
  using T = FilterSpec::Type;
  f.type = choice(j, path, "type", T::Lowpass,
                  {{"lowpass", T::Lowpass}, {"highpass", T::Highpass}, {"bandpass", T::Bandpass}, {"peak", T::Peak}},
                  true);
  f.freq = number(j, path, "freq", 0.0f, 10.0, kMaxHz, true);
  f.freqEnd = number(j, path, "freq_end", 0.0f, 0.0, kMaxHz);
  // number() can express just one interval, so 0 to 23000 is let through above and the gap is
  // closed here: 0 keeps freq, 5 is refused, 10 is accepted.
  if (f.freqEnd != 0.0f && f.freqEnd < 10.0f) throw FieldError{join(path, "freq_end"), "must be 0 or at least 10"};
  f.sweep = number(j, path, "sweep", 0.0f, 0.0, 30.0);
  f.q = number(j, path, "q", f.q, 0.1, 50.0);
  f.gainDb = number(j, path, "gain_db", 0.0f, -40.0, 40.0);
  return f;
}

// The type is read first because it decides which other fields are legal. The first switch rejects
// foreign keys and the second reads the fields of that kind, so a new field has to be added in
// both. Fields of the other kinds keep their LayerSpec defaults.
LayerSpec parseLayer(const json& j, const std::string& path) {
  requireObject(j, path);
  LayerSpec l;
  using K = LayerSpec::Kind;
  l.kind = choice(j, path, "type", K::Noise,
                  {{"noise", K::Noise}, {"tone", K::Tone}, {"impulses", K::Impulses}, {"pulse", K::Pulse}}, true);
  // Checking the keys per kind catches a field put on the wrong layer: "color" on a tone is an
  // error rather than being silently ignored.
  switch (l.kind) {
    case K::Noise:
      checkKeys(j, path, {"type", "start", "duration", "gain", "env", "filters", "am", "color"});
      break;
    case K::Tone:
      checkKeys(j, path, {"type", "start", "duration", "gain", "env", "filters", "am", "freq", "freq_end", "curve",
                          "sweep", "harmonics", "vibrato"});
      break;
    case K::Impulses:
      checkKeys(j, path, {"type", "start", "duration", "gain", "env", "filters", "am", "rate", "rate_end", "click",
                          "amp", "amp_curve", "click_freq", "tonal"});
      break;
    case K::Pulse:
      checkKeys(j, path, {"type", "start", "duration", "gain", "env", "filters", "am", "width"});
      break;
  }
  l.start = number(j, path, "start", 0.0f, 0.0, 30.0);
  l.duration = number(j, path, "duration", 0.0f, 0.0, 30.0);
  l.gain = number(j, path, "gain", 1.0f, 0.0, 100.0);
  if (const json* e = optionalObject(j, path, "env")) {
    std::string p = join(path, "env");
    checkKeys(*e, p, {"attack", "hold", "decay", "sustain", "release"});
    // The attack default comes from EnvelopeSpec and is not zero; the other four default to 0
    // there too.
    l.env.attack = number(*e, p, "attack", l.env.attack, 0.0, 30.0);
    l.env.hold = number(*e, p, "hold", 0.0f, 0.0, 30.0);
    l.env.decay = number(*e, p, "decay", 0.0f, 0.0, 60.0);
    l.env.sustain = number(*e, p, "sustain", 0.0f, 0.0, 1.0);
    l.env.release = number(*e, p, "release", 0.0f, 0.0, 30.0);
  }
  if (const json* fs = optionalArray(j, path, "filters")) {
    std::string p = join(path, "filters");
    for (std::size_t i = 0; i < fs->size(); ++i) l.filters.push_back(parseFilter((*fs)[i], index(p, i)));
  }
  if (const json* am = optionalObject(j, path, "am")) l.am = parseMod(*am, join(path, "am"), 1.0);

  switch (l.kind) {
    case K::Noise:
      l.color = choice(j, path, "color", LayerSpec::NoiseColor::White,
                       {{"white", LayerSpec::NoiseColor::White},
                        {"pink", LayerSpec::NoiseColor::Pink},
                        {"brown", LayerSpec::NoiseColor::Brown}});
      break;
    case K::Tone: {
      l.freq = number(j, path, "freq", 0.0f, 1.0, kMaxHz, true);
      l.freqEnd = number(j, path, "freq_end", 0.0f, 0.0, kMaxHz);
      l.curve = choice(j, path, "curve", LayerSpec::Sweep::Exp,
                       {{"exp", LayerSpec::Sweep::Exp},
                        {"linear", LayerSpec::Sweep::Linear},
                        {"decay", LayerSpec::Sweep::Decay}});
      // The meaning depends on the curve: a sweep time for "exp" and "linear", a time constant for
      // "decay".
      l.sweep = number(j, path, "sweep", 0.0f, 0.0, 30.0);
      if (const json* h = optionalArray(j, path, "harmonics")) {
        std::string p = join(path, "harmonics");
        if (h->empty() || h->size() > 32) throw FieldError{p, "needs 1 to 32 amplitudes"};
        // The vector starts out holding the default single partial of 1. Without clearing, [0.5,
        // 0.2] would become 1, 0.5, 0.2 and every partial would move up by one.
        l.harmonics.clear();
        for (std::size_t i = 0; i < h->size(); ++i) {
          const json& a = (*h)[i];
          // The type test must come first: get<double>() on a string throws the JSON library's own
          // exception, not the FieldError that parseSoundRecipe turns into a message.
          if (!a.is_number() || a.get<double>() < 0.0 || a.get<double>() > 10.0)
            throw FieldError{index(p, i), "expected an amplitude between 0 and 10, got " + describe(a)};
          l.harmonics.push_back(a.get<float>());
        }
      }
      if (const json* v = optionalObject(j, path, "vibrato")) l.vibrato = parseMod(*v, join(path, "vibrato"), 0.5);
      break;
    }
    case K::Impulses:
      l.rate = number(j, path, "rate", l.rate, 0.0, 5000.0);
      // A negative value means "keep rate", so 0 remains usable as a real end value for a train
      // that thins out to nothing.
      l.rateEnd = number(j, path, "rate_end", -1.0f, -1.0, 5000.0);
      // The lower limits of "click" and "click_freq" are above zero because both are spread
      // log-uniformly; "amp" is not and may start at 0.
      range(j, path, "click", l.clickMin, l.clickMax, 0.00005, 0.1);
      range(j, path, "amp", l.ampMin, l.ampMax, 0.0, 10.0);
      l.ampCurve = number(j, path, "amp_curve", l.ampCurve, 0.1, 10.0);
      range(j, path, "click_freq", l.clickFreqMin, l.clickFreqMax, 20.0, kMaxHz);
      l.tonal = number(j, path, "tonal", l.tonal, 0.0, 1.0);
      break;
    case K::Pulse:
      l.width = number(j, path, "width", l.width, 0.00005, 0.1);
      break;
  }
  return l;
}

// Builds the recipe from the top level down and stops at the first FieldError, so a file reports
// one problem at a time. The name, source and text are left for the callers to fill in.
SoundRecipe parseRecipe(const json& j) {
  requireObject(j, "");
  checkKeys(j, "", {"duration", "seed", "peak", "saturate", "fade_in", "fade_out", "loop", "layers", "echoes",
                    "reverb"});
  SoundRecipe r;
  r.duration = number(j, "", "duration", 0.0f, 0.01, 30.0, true);
  // Read apart from number(), which returns a float and would turn 16777217 into 16777216.
  // Negative values and ones written with a fraction, such as 7.0, are refused. An absent seed
  // leaves the optional empty, which is distinct from a seed of 0.
  if (auto it = j.find("seed"); it != j.end()) {
    if (!it->is_number_unsigned())
      throw FieldError{"seed", "expected a non-negative integer, got " + describe(*it)};
    r.seed = it->get<uint64_t>();
  }
  r.peak = number(j, "", "peak", r.peak, 0.001, 1.0);
  r.saturate = number(j, "", "saturate", 0.0f, 0.0, 20.0);
  r.fadeIn = number(j, "", "fade_in", 0.0f, 0.0, 30.0);
  r.fadeOut = number(j, "", "fade_out", r.fadeOut, 0.0, 30.0);
  if (const json* loop = optionalObject(j, "", "loop")) {
    checkKeys(*loop, "loop", {"crossfade"});
    // Required and above zero, so giving a "loop" object at all makes loops() true.
    r.loopCrossfade = number(*loop, "loop", "crossfade", 0.0f, 0.001, 10.0, true);
    // Keeps the looped length, duration - crossfade, at least as long as the crossfade itself.
    // With a duration of 2.5 the largest crossfade is 1.25, which leaves 1.25 s of loop.
    if (r.loopCrossfade * 2.0f > r.duration)
      throw FieldError{"loop.crossfade", "must be at most half of duration (" + fmt(r.duration) + ")"};
  }
  const json* layers = optionalArray(j, "", "layers");
  // A missing key and an empty array end in the same error.
  if (!layers || layers->empty()) throw FieldError{"layers", "at least one layer is required"};
  for (std::size_t i = 0; i < layers->size(); ++i) {
    std::string p = index("layers", i);
    r.layers.push_back(parseLayer((*layers)[i], p));
    // Checked here because parseLayer does not know the clip's duration. In a clip of 1 s a start
    // of 0.99 passes and 1.0 does not.
    if (r.layers.back().start >= r.duration)
      throw FieldError{join(p, "start"), "starts at or after the clip's end (duration " + fmt(r.duration) + ")"};
  }
  if (const json* echoes = optionalArray(j, "", "echoes")) {
    for (std::size_t i = 0; i < echoes->size(); ++i) {
      std::string p = index("echoes", i);
      const json& e = (*echoes)[i];
      requireObject(e, p);
      checkKeys(e, p, {"delay", "gain", "lowpass", "spread"});
      EchoSpec ec;
      // Delay and gain must be given for each echo; lowpass and spread may be left out, and a
      // lowpass of 0 means unfiltered.
      ec.delay = number(e, p, "delay", 0.0f, 0.001, 10.0, true);
      ec.gain = number(e, p, "gain", 0.0f, 0.0, 2.0, true);
      ec.lowpass = number(e, p, "lowpass", 0.0f, 0.0, kMaxHz);
      ec.spread = number(e, p, "spread", ec.spread, 0.0, 0.5);
      r.echoes.push_back(ec);
    }
  }
  if (const json* rv = optionalObject(j, "", "reverb")) {
    checkKeys(*rv, "reverb", {"mix", "time", "damping", "predelay", "size"});
    // Mix is required once "reverb" is present, as its default of 0 would mean no reverb. The
    // remaining fields fall back to the ReverbSpec defaults.
    r.reverb.mix = number(*rv, "reverb", "mix", 0.0f, 0.0, 4.0, true);
    r.reverb.time = number(*rv, "reverb", "time", r.reverb.time, 0.05, 20.0);
    r.reverb.damping = number(*rv, "reverb", "damping", r.reverb.damping, 100.0, kMaxHz);
    r.reverb.predelay = number(*rv, "reverb", "predelay", r.reverb.predelay, 0.0, 1.0);
    r.reverb.size = number(*rv, "reverb", "size", r.reverb.size, 0.2, 4.0);
  }
  return r;
}

}  // namespace

// Works in three stages, nesting check, JSON syntax, then fields, and the first to fail sets the
// error. On success the error string is left untouched, so callers must go by the returned
// optional. The recipe's text stays empty here; loadSoundRecipes fills it.
std::optional<SoundRecipe> parseSoundRecipe(std::string_view text, std::string_view file, std::string& error) {
  if (std::string deep = jsonNestingError(text); !deep.empty()) {
    error = std::string(file) + ": " + deep;
    return std::nullopt;
  }
  json j;
  try {
    j = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    // Drops the library's bracketed exception tag in front of "parse error"; if those words are
    // not found, the message is kept whole.
    if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
    // The library counts bytes from 1, while lineAndColumn is given an offset from 0. The test for
    // 0 keeps the unsigned subtraction from wrapping.
    error = std::string(file) + ": invalid JSON near " + lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) + " (" + what + ")";
    return std::nullopt;
  }
  try {
    SoundRecipe r = parseRecipe(j);
    r.source = std::string(file);
    // Only the last extension goes: "data/sounds/door.v2.json" gives the name "door.v2".
    r.name = std::filesystem::path(std::string(file)).stem().string();
    return r;
  } catch (const FieldError& e) {
    error = std::string(file) + ": " + e.field + ": " + e.message;
    return std::nullopt;
  }
}

// A folder that is missing or cannot be listed gives one error and no recipes. After that each
// file stands alone: a bad one adds its message and the loop goes on.
RecipeSet loadSoundRecipes(const std::filesystem::path& dir) {
  RecipeSet set;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    set.errors.push_back(dir.string() + ": sound recipe folder not found");
    return set;
  }
  std::vector<std::filesystem::path> files;
  // The error_code overloads report a failed listing through ec instead of throwing. The extension
  // must match exactly, so "A.JSON" is passed over, and subfolders are not entered.
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::end(it); it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  // The loop also stops on an error, so this tells a failed listing from a finished one. Files
  // gathered up to then are dropped rather than loaded as a partial set.
  if (ec) {
    set.errors.push_back(dir.string() + ": cannot be read (" + ec.message() + ")");
    return set;
  }
  // Directory order is unspecified; sorting gives the recipes and errors the same order on each
  // run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    // Binary mode keeps the bytes as they are on disk, so error positions and the stored text
    // match the file.
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      set.errors.push_back(f.string() + ": cannot be read");
      continue;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    if (auto r = parseSoundRecipe(ss.str(), f.string(), error)) {
      // The sound library uses this text as part of its cache key, and makeClip skips the cache
      // when it is empty.
      r->text = ss.str();
      set.recipes.push_back(std::move(*r));
    }
    else
      set.errors.push_back(std::move(error));
  }
  return set;
}

}  // namespace fw
