/*
 * Turns a JSON tree into a ParticleConfig and back. Reading descends from readConfig through one
 * function per module; each wraps its object in an ObjectReader, pulls fields by name through
 * callbacks, and passes the field path down so that a failure can say where it happened. The first
 * failure throws ParseError, which unwinds the whole descent to parseParticleConfig. Fields that
 * are absent leave the config's defaults alone. Writing mirrors the same names and forms through
 * the toJson overloads, so a field added to one side needs its twin on the other.
 */
#include "platform/particles/particle_json.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "platform/core/json_nesting.h"

namespace fw {

using nlohmann::json;

namespace {

// The parser throws this internally and the public functions turn it into a message: the
// path-building recursion stays readable and nothing escapes the API.
struct ParseError {
  // Finished text for the caller, field path included; nothing is added to it on the way up.
  std::string message;
};

// Being [[noreturn]] lets value-returning readers such as readEnum and readMinMax end in a fail()
// call without a return. An empty path means the top-level value, so the text starts with
// "(root)"; otherwise it reads like "shape.angle: must be in [0, 90] (got 120)".
[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw ParseError{(path.empty() ? std::string("(root)") : path) + ": " + what};
}

// The root path is empty, so top-level fields come out as "main" rather than ".main"; below that,
// "main" and "duration" give "main.duration".
std::string join(const std::string& path, const char* name) {
  return path.empty() ? std::string(name) : path + "." + name;
}

// Zero-based, as in JSON arrays: "emission.bursts" with i = 1 gives "emission.bursts[1]".
std::string index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Levenshtein distance, ignoring case, kept in a single row instead of a full table. Swapped
// letters cost two edits, so "tpye" against "type" gives 2; "StartSpeed" against "startSpeed"
// gives 0, although field lookup itself is case-sensitive.
size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  // Row zero: turning an empty prefix of a into j characters of b takes j insertions.
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // diag carries the previous row's value at j - 1, which the single row has already overwritten
    // by the time column j needs it.
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      bool same = std::tolower((unsigned char)a[i - 1]) == std::tolower((unsigned char)b[j - 1]);
      // At this point row[j] still belongs to the previous row (drop a character of a), row[j - 1]
      // is already from the current one (insert a character of b), and diag is the match or
      // substitution.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
      // up was saved before row[j] was overwritten; it becomes the diagonal for the next column.
      diag = up;
    }
  }
  return row[b.size()];
}

// One JSON object being read: records which fields were asked for, so that unknown (usually
// misspelt) fields are reported with the nearest known name instead of silently ignored.
class ObjectReader {
 public:
  // Rejecting non-objects here means that field() and checkUnknown() can rely on j_ having keys.
  ObjectReader(const json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j_.is_object()) fail(path_, "expected an object {...}");
  }
  // The unknown-field check runs when the reader goes out of scope, after the field() calls have
  // registered their names. Destructors are noexcept by default, so without noexcept(false) the
  // throw from checkUnknown() would end the program.
  ~ObjectReader() noexcept(false) {
    // While another ParseError is already unwinding, the check is skipped: a second exception
    // leaving a destructor would call std::terminate, and known_ may still be incomplete.
    if (std::uncaught_exceptions() == 0) checkUnknown();
  }

  // Calls read(value, path) when the field is present.
  template <typename F>
  void field(const char* name, F&& read) {
    // Registered before the lookup, so a field that is absent still counts as known and can be
    // suggested for a misspelt one.
    known_.push_back(name);
    auto it = j_.find(name);
    // An explicit null counts as present: it reaches the callback and fails that reader's type
    // check instead of selecting the default.
    if (it != j_.end()) read(*it, join(path_, name));
  }
  // Does not register the name. A field tested with has() must also go through field(), or it
  // would be reported as unknown.
  bool has(const char* name) const { return j_.contains(name); }
  const std::string& path() const { return path_; }

 private:
  // Stops at the first unknown key. Because it runs last, an error inside a known field is
  // reported before a misspelt sibling.
  void checkUnknown() const {
    for (auto it = j_.begin(); it != j_.end(); ++it) {
      if (std::find(known_.begin(), known_.end(), it.key()) != known_.end()) continue;
      std::string best;
      // Starting point above realistic distances. If no known name comes closer, best stays empty
      // and the message lists the known fields instead.
      size_t bestDistance = 1000;
      for (const std::string& k : known_) {
        size_t d = editDistance(it.key(), k);
        // Strictly smaller, so on a tie the name registered first wins.
        if (d < bestDistance) bestDistance = d, best = k;
      }
      std::string msg = "unknown field";
      // The tolerance grows with the length of the name: "type" allows 2 edits (4 / 3 is below the
      // floor of 2), while "startSizeMultiplier" with 19 letters allows 6. Anything further away
      // would be a misleading guess.
      if (!best.empty() && bestDistance <= std::max<size_t>(2, best.size() / 3))
        msg += " (did you mean \"" + best + "\"?)";
      else {
        msg += "; known fields:";
        for (const std::string& k : known_) msg += " " + k;
      }
      fail(join(path_, it.key().c_str()), msg);
    }
  }

  // A reference, not a copy: the JSON value must outlive the reader. Nested readers point into the
  // same document.
  const json& j_;
  std::string path_;
  // Names in the order of the field() calls, which is also the order in which the error message
  // lists them.
  std::vector<std::string> known_;
};

// Shortens numbers for messages: %g drops trailing zeros, so 90.0f prints as "90". It keeps six
// significant digits and is not meant for writing configs.
std::string fmt(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

// Shared by the other readers for any number that ends up as a float. The default limits of ±1e30
// stand for "unbounded" while keeping the result well inside float range.
float readNumber(const json& j, const std::string& path, float lo = -1e30f, float hi = 1e30f) {
  if (!j.is_number()) fail(path, "expected number");
  double v = j.get<double>();
  // Must come before the range test: NaN compares false with both limits and would slip through
  // it. A json value built in code can hold NaN or infinity.
  if (!std::isfinite(v)) fail(path, "expected a finite number");
  // Compared while still a double, so 1e300 is rejected here rather than overflowing in the
  // conversion to float.
  if (v < lo || v > hi) {
    // With hi left at its default the field has just a lower bound, so the message does not show
    // the artificial upper one.
    if (hi >= 1e30f) fail(path, "must be >= " + fmt(lo) + " (got " + fmt(float(v)) + ")");
    fail(path, "must be in [" + fmt(lo) + ", " + fmt(hi) + "] (got " + fmt(float(v)) + ")");
  }
  return float(v);
}

// Accepts JSON integers alone; 3.0 is stored as a floating-point number and is refused. Both
// limits are inclusive.
int readInt(const json& j, const std::string& path, int lo, int hi) {
  if (!j.is_number_integer()) fail(path, "expected integer");
  // Read as 64 bits so that the range is tested before narrowing: 4294967297 fails the test
  // instead of wrapping to 1.
  int64_t v = j.get<int64_t>();
  if (v < lo || v > hi)
    fail(path, "must be in [" + std::to_string(lo) + ", " + std::to_string(hi) + "] (got " + std::to_string(v) + ")");
  return int(v);
}

bool readBool(const json& j, const std::string& path) {
  if (!j.is_boolean()) fail(path, "expected true or false");
  return j.get<bool>();
}

std::string readString(const json& j, const std::string& path) {
  if (!j.is_string()) fail(path, "expected string");
  return j.get<std::string>();
}

// Maps a string to an enum value through the caller's table, by exact and case-sensitive match.
// The writer's strings have to stay in step with these tables.
template <typename E>
E readEnum(const json& j, const std::string& path, std::initializer_list<std::pair<const char*, E>> names) {
  std::string list;
  // Built up front because both failure messages below quote the accepted names.
  for (auto& [n, e] : names) list += std::string(list.empty() ? "" : ", ") + "\"" + n + "\"";
  if (!j.is_string()) fail(path, "expected one of " + list);
  std::string s = j.get<std::string>();
  for (auto& [n, e] : names)
    if (s == n) return e;
  fail(path, "unknown value \"" + s + "\"; expected one of " + list);
}

glm::vec3 readVec3(const json& j, const std::string& path) {
  // A single number fills all three components: 2 gives (2, 2, 2).
  if (j.is_number()) return glm::vec3(readNumber(j, path));
  if (!j.is_array() || j.size() != 3) fail(path, "expected [x, y, z]");
  return glm::vec3(readNumber(j[0], index(path, 0)), readNumber(j[1], index(path, 1)),
                   readNumber(j[2], index(path, 2)));
}

// Needs at least one key. Equal neighbouring times are allowed, which makes a step possible: [[0,
// 1], [0.5, 1], [0.5, 0], [1, 0]] is accepted, but a time that goes back is not.
Curve readCurve(const json& j, const std::string& path) {
  const char* expected = "expected a curve [[t, v], ...] with t in [0, 1]";
  if (!j.is_array() || j.empty()) fail(path, expected);
  Curve c;
  for (size_t i = 0; i < j.size(); ++i) {
    const json& k = j[i];
    std::string kp = index(path, i);
    if (!k.is_array() || k.size() != 2) fail(kp, "expected a key [t, v]");
    CurveKey key{readNumber(k[0], index(kp, 0), 0.0f, 1.0f), readNumber(k[1], index(kp, 1))};
    // The path points at the time inside the key, for example "size[2][0]".
    if (!c.keys.empty() && key.time < c.keys.back().time) fail(index(kp, 0), "key times must ascend");
    c.keys.push_back(key);
  }
  return c;
}

const char* kMinMaxExpected = "expected number, [min, max] or {\"curve\": [[t, v], ...]}";

// Picks the form from the JSON type: number, pair, or object with "curve". lo and hi bound the
// number and the pair.
MinMaxCurve readMinMax(const json& j, const std::string& path, float lo = -1e30f, float hi = 1e30f) {
  if (j.is_number()) return MinMaxCurve::constant(readNumber(j, path, lo, hi));
  if (j.is_array()) {
    if (j.size() != 2 || !j[0].is_number() || !j[1].is_number()) fail(path, kMinMaxExpected);
    float a = readNumber(j[0], index(path, 0), lo, hi), b = readNumber(j[1], index(path, 1), lo, hi);
    // Equal ends pass, so [2, 2] is a valid range.
    if (b < a) fail(path, "[min, max] with max < min");
    return MinMaxCurve::between(a, b);
  }
  // An object without "curve" falls through to the general message, which shows the accepted
  // forms; {"multiplier": 2} alone ends there.
  if (j.is_object() && j.contains("curve")) {
    MinMaxCurve m = MinMaxCurve::overTime({});
    ObjectReader r(j, path);
    r.field("curve", [&](const json& v, const std::string& p) { m.curve = readCurve(v, p); });
    r.field("multiplier", [&](const json& v, const std::string& p) { m.multiplier = readNumber(v, p); });
    return m;
  }
  fail(path, kMinMaxExpected);
}

const char* kColorExpected = "expected a colour \"#rrggbb\", \"#rrggbbaa\", [r, g, b] or [r, g, b, a]";

// A test of form that never fails. Strings of any content count, so that a malformed one reaches
// readColor and gets its precise message.
bool looksLikeColor(const json& j) {
  return j.is_string() || (j.is_array() && (j.size() == 3 || j.size() == 4) &&
                           std::all_of(j.begin(), j.end(), [](const json& e) { return e.is_number(); }));
}

glm::vec4 readColor(const json& j, const std::string& path) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // One hex digit to 0..15, upper or lower case; reports s and path from the enclosing call.
    auto hex = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      c = char(std::tolower((unsigned char)c));
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      fail(path, std::string("bad hex digit in \"") + s + "\"");
    };
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) fail(path, kColorExpected);
    // Alpha starts at 1, so the six-digit form is opaque.
    float ch[4] = {1, 1, 1, 1};
    // Takes two digits per channel after the '#'. For "#ff8000", i = 0, 2, 4 give 255, 128 and 0,
    // hence 1.0, about 0.502 and 0; i = 6 stops the loop since 7 < 7 is false. With nine
    // characters i = 6 also fills alpha.
    for (size_t i = 0; i + 1 < s.size(); i += 2) ch[i / 2] = float(hex(s[i + 1]) * 16 + hex(s[i + 2])) / 255.0f;
    // Alpha is coverage, not light, so it skips the sRGB conversion.
    return glm::vec4(srgbToLinear(ch[0]), srgbToLinear(ch[1]), srgbToLinear(ch[2]), ch[3]);
  }
  if (!looksLikeColor(j)) fail(path, kColorExpected);
  glm::vec4 c(1.0f);
  // Array components are taken as linear and have no practical upper limit, so values above 1 are
  // possible for bright colours. With three components alpha keeps its 1.
  for (size_t i = 0; i < j.size(); ++i) c[int(i)] = readNumber(j[i], index(path, i), 0.0f);
  return c;
}

// Colour and alpha are separate tracks whose key times need not match. Either may be absent or an
// empty array, which is also how toJson writes a track without keys.
ColorGradient readGradient(const json& j, const std::string& path) {
  ColorGradient g;
  ObjectReader r(j, path);
  // Walks one track and checks shape and time order; readKey gets the time, the raw value and its
  // path, and stores it in the right list.
  auto keys = [](const json& v, const std::string& p, auto&& readKey) {
    if (!v.is_array()) fail(p, "expected [[t, value], ...]");
    float last = 0.0f;
    for (size_t i = 0; i < v.size(); ++i) {
      std::string kp = index(p, i);
      if (!v[i].is_array() || v[i].size() != 2) fail(kp, "expected a key [t, value]");
      float t = readNumber(v[i][0], index(kp, 0), 0.0f, 1.0f);
      if (i > 0 && t < last) fail(index(kp, 0), "key times must ascend");
      last = t;
      readKey(t, v[i][1], index(kp, 1));
    }
  };
  r.field("color", [&](const json& v, const std::string& p) {
    keys(v, p, [&](float t, const json& c, const std::string& cp) {
      // The vec3 drops the alpha that readColor returns; opacity comes from the "alpha" track.
      g.colorKeys.push_back({t, glm::vec3(readColor(c, cp))});
    });
  });
  r.field("alpha", [&](const json& v, const std::string& p) {
    keys(v, p, [&](float t, const json& a, const std::string& ap) {
      g.alphaKeys.push_back({t, readNumber(a, ap, 0.0f)});
    });
  });
  return g;
}

// The forms cannot be confused: a plain colour array has 3 or 4 numbers, while the random pair has
// exactly 2 elements that are colours themselves. ["#ff0000", [0, 0, 1]] is a valid pair, since
// the two may use different notations.
MinMaxGradient readStartColor(const json& j, const std::string& path) {
  if (looksLikeColor(j)) return MinMaxGradient::color(readColor(j, path));
  if (j.is_array() && j.size() == 2 && looksLikeColor(j[0]) && looksLikeColor(j[1]))
    return MinMaxGradient::twoColors(readColor(j[0], index(path, 0)), readColor(j[1], index(path, 1)));
  if (j.is_object() && j.contains("gradient")) {
    MinMaxGradient m = MinMaxGradient::overTime({});
    ObjectReader r(j, path);
    r.field("gradient", [&](const json& v, const std::string& p) { m.gradient = readGradient(v, p); });
    return m;
  }
  fail(path, "expected a colour, [colour, colour] or {\"gradient\": {...}}");
}

// Takes the caller's reader so that "enabled" is registered among that module's known fields.
void readEnabled(ObjectReader& r, bool& enabled) {
  enabled = true;  // a module that is present is on unless it says otherwise
  r.field("enabled", [&](const json& v, const std::string& p) { enabled = readBool(v, p); });
}

// Declared ahead because readSubEmitters and readConfig call each other.
void readConfig(const json& j, const std::string& path, ParticleConfig& c);

void readMain(const json& j, const std::string& path, ParticleConfig::MainModule& m) {
  ObjectReader r(j, path);
  r.field("duration", [&](const json& v, const std::string& p) { m.duration = readNumber(v, p, 0.001f); });
  r.field("looping", [&](const json& v, const std::string& p) { m.looping = readBool(v, p); });
  r.field("startDelay", [&](const json& v, const std::string& p) { m.startDelay = readMinMax(v, p, 0.0f); });
  r.field("startLifetime", [&](const json& v, const std::string& p) { m.startLifetime = readMinMax(v, p, 0.0f); });
  r.field("startSpeed", [&](const json& v, const std::string& p) { m.startSpeed = readMinMax(v, p); });
  r.field("startSize", [&](const json& v, const std::string& p) { m.startSize = readMinMax(v, p, 0.0f); });
  r.field("startRotation", [&](const json& v, const std::string& p) { m.startRotation = readMinMax(v, p); });
  r.field("startColor", [&](const json& v, const std::string& p) { m.startColor = readStartColor(v, p); });
  r.field("startSizeMultiplier",
          [&](const json& v, const std::string& p) { m.startSizeMultiplier = readNumber(v, p, 0.0f); });
  r.field("gravityModifier", [&](const json& v, const std::string& p) { m.gravityModifier = readNumber(v, p); });
  r.field("simulationSpace", [&](const json& v, const std::string& p) {
    m.simulationSpace = readEnum<SimulationSpace>(v, p, {{"local", SimulationSpace::Local}, {"world", SimulationSpace::World}});
  });
  r.field("maxParticles", [&](const json& v, const std::string& p) { m.maxParticles = readInt(v, p, 0, 10'000'000); });
  r.field("playOnAwake", [&](const json& v, const std::string& p) { m.playOnAwake = readBool(v, p); });
}

// Bursts are appended to the list that is already in e.
void readEmission(const json& j, const std::string& path, ParticleConfig::EmissionModule& e) {
  ObjectReader r(j, path);
  readEnabled(r, e.enabled);
  r.field("rateOverTime", [&](const json& v, const std::string& p) { e.rateOverTime = readMinMax(v, p, 0.0f); });
  r.field("bursts", [&](const json& v, const std::string& p) {
    if (!v.is_array()) fail(p, "expected [{\"time\": t, \"count\": n}, ...]");
    for (size_t i = 0; i < v.size(); ++i) {
      ParticleConfig::Burst b;
      // One reader per burst, destroyed at the end of each pass, so a misspelt field is reported
      // with its own index, such as "emission.bursts[1].cuont".
      ObjectReader br(v[i], index(p, i));
      br.field("time", [&](const json& x, const std::string& xp) { b.time = readNumber(x, xp, 0.0f); });
      br.field("count", [&](const json& x, const std::string& xp) {
        if (x.is_number_integer()) {
          // A plain integer is a range of one value: 200 gives countMin = countMax = 200.
          b.countMin = b.countMax = readInt(x, xp, 0, 10'000'000);
        } else if (x.is_array() && x.size() == 2 && x[0].is_number_integer() && x[1].is_number_integer()) {
          b.countMin = readInt(x[0], index(xp, 0), 0, 10'000'000);
          b.countMax = readInt(x[1], index(xp, 1), 0, 10'000'000);
          if (b.countMax < b.countMin) fail(xp, "[min, max] with max < min");
        } else {
          fail(xp, "expected integer >= 0 or [min, max]");
        }
      });
      br.field("cycles", [&](const json& x, const std::string& xp) { b.cycles = readInt(x, xp, 0, 1'000'000); });
      br.field("interval", [&](const json& x, const std::string& xp) { b.interval = readNumber(x, xp, 0.0f); });
      e.bursts.push_back(b);
    }
  });
}

void readShape(const json& j, const std::string& path, ParticleConfig::ShapeModule& s) {
  ObjectReader r(j, path);
  readEnabled(r, s.enabled);
  r.field("type", [&](const json& v, const std::string& p) {
    s.type = readEnum<EmitterShape>(v, p, {{"cone", EmitterShape::Cone}, {"sphere", EmitterShape::Sphere},
                                           {"hemisphere", EmitterShape::Hemisphere}, {"circle", EmitterShape::Circle},
                                           {"box", EmitterShape::Box}});
  });
  r.field("angle", [&](const json& v, const std::string& p) { s.angle = readNumber(v, p, 0.0f, 90.0f); });
  r.field("radius", [&](const json& v, const std::string& p) { s.radius = readNumber(v, p, 0.0f); });
  r.field("length", [&](const json& v, const std::string& p) { s.length = readNumber(v, p, 0.0f); });
  r.field("boxSize", [&](const json& v, const std::string& p) {
    s.boxSize = readVec3(v, p);
    // readVec3 has no limits of its own, so the sign is checked here; one negative component, as
    // in [1, -1, 1], rejects the whole size.
    if (glm::any(glm::lessThan(s.boxSize, glm::vec3(0.0f)))) fail(p, "sizes must be >= 0");
  });
  r.field("emitFrom", [&](const json& v, const std::string& p) {
    s.emitFrom = readEnum<EmitFrom>(v, p, {{"volume", EmitFrom::Volume}, {"surface", EmitFrom::Surface}});
  });
  r.field("directionFromShape", [&](const json& v, const std::string& p) { s.directionFromShape = readBool(v, p); });
  r.field("randomDirection", [&](const json& v, const std::string& p) { s.randomDirection = readNumber(v, p, 0.0f, 1.0f); });
  r.field("position", [&](const json& v, const std::string& p) { s.position = readVec3(v, p); });
  r.field("rotation", [&](const json& v, const std::string& p) { s.rotation = readVec3(v, p); });
}

void readTextureSheet(const json& j, const std::string& path, ParticleConfig::TextureSheetModule& t) {
  ObjectReader r(j, path);
  readEnabled(r, t.enabled);
  r.field("columns", [&](const json& v, const std::string& p) { t.columns = readInt(v, p, 1, 256); });
  r.field("rows", [&](const json& v, const std::string& p) { t.rows = readInt(v, p, 1, 256); });
  // A fraction in [0, 1], not a frame index; both ends of a [min, max] pair must lie in that
  // range.
  r.field("startFrame", [&](const json& v, const std::string& p) { t.startFrame = readMinMax(v, p, 0.0f, 1.0f); });
  r.field("frameOverTime", [&](const json& v, const std::string& p) { t.frameOverTime = readMinMax(v, p); });
  r.field("cycles", [&](const json& v, const std::string& p) { t.cycles = readNumber(v, p, 0.0f); });
}

void readRenderer(const json& j, const std::string& path, ParticleConfig::RendererModule& m) {
  ObjectReader r(j, path);
  r.field("mode", [&](const json& v, const std::string& p) {
    m.mode = readEnum<BillboardMode>(v, p, {{"billboard", BillboardMode::CameraFacing}, {"stretched", BillboardMode::Stretched}});
  });
  r.field("blend", [&](const json& v, const std::string& p) {
    m.blend = readEnum<BlendMode>(v, p, {{"additive", BlendMode::Additive}, {"alpha", BlendMode::Alpha}});
  });
  r.field("texture", [&](const json& v, const std::string& p) { m.texture = readString(v, p); });
  r.field("lengthScale", [&](const json& v, const std::string& p) { m.lengthScale = readNumber(v, p, 0.0f); });
  r.field("softDistance", [&](const json& v, const std::string& p) { m.softDistance = readNumber(v, p, 0.0f); });
  r.field("lit", [&](const json& v, const std::string& p) { m.lit = readBool(v, p); });
}

// Reads the list and recurses through readConfig for each nested emitter. "trigger" and "emitter"
// are required; the inherit fields fall back to their defaults.
void readSubEmitters(const json& j, const std::string& path, std::vector<ParticleSubEmitter>& subs, int depth) {
  if (!j.is_array()) fail(path, "expected [{\"trigger\": \"death\", \"emitter\": {...}}, ...]");
  // Checked before any element is read, so it bounds the recursion: lists at depth 1 to 4 are
  // read, the fifth is refused.
  if (depth > 4) fail(path, "sub-emitters nest deeper than 4 levels");
  for (size_t i = 0; i < j.size(); ++i) {
    ParticleSubEmitter s;
    std::string ip = index(path, i);
    ObjectReader r(j[i], ip);
    // field() ignores absent names, so required ones need this explicit test. It goes first so
    // that a missing field is reported before errors in the others.
    if (!r.has("trigger")) fail(join(ip, "trigger"), "missing; expected \"birth\" or \"death\"");
    if (!r.has("emitter")) fail(join(ip, "emitter"), "missing; expected an emitter config {...}");
    r.field("trigger", [&](const json& v, const std::string& p) {
      s.trigger = readEnum<SubEmitterTrigger>(v, p, {{"birth", SubEmitterTrigger::Birth}, {"death", SubEmitterTrigger::Death}});
    });
    r.field("emitter", [&](const json& v, const std::string& p) { readConfig(v, p, s.config); });
    r.field("inheritColor", [&](const json& v, const std::string& p) { s.inheritColor = readBool(v, p); });
    r.field("inheritSize", [&](const json& v, const std::string& p) { s.inheritSize = readBool(v, p); });
    r.field("inheritVelocity", [&](const json& v, const std::string& p) { s.inheritVelocity = readNumber(v, p); });
    subs.push_back(std::move(s));
  }
}

// Derives the nesting level from the path instead of passing a counter through readConfig:
// "subEmitters" gives 1 and "subEmitters[0].emitter.subEmitters" gives 2. This relies on no other
// field name containing that word.
int depthOf(const std::string& path) {
  int d = 0;
  for (size_t at = path.find("subEmitters"); at != std::string::npos; at = path.find("subEmitters", at + 1)) ++d;
  return d;
}

// Fields are read in the order of these calls, not in document order, which decides the error
// reported when there are several. Runs for the root config and for each sub-emitter.
void readConfig(const json& j, const std::string& path, ParticleConfig& c) {
  ObjectReader r(j, path);
  r.field("main", [&](const json& v, const std::string& p) { readMain(v, p, c.main); });
  r.field("emission", [&](const json& v, const std::string& p) { readEmission(v, p, c.emission); });
  r.field("shape", [&](const json& v, const std::string& p) { readShape(v, p, c.shape); });
  r.field("colorOverLifetime", [&](const json& v, const std::string& p) {
    ObjectReader m(v, p);
    readEnabled(m, c.colorOverLifetime.enabled);
    m.field("color", [&](const json& g, const std::string& gp) { c.colorOverLifetime.color = readGradient(g, gp); });
  });
  r.field("sizeOverLifetime", [&](const json& v, const std::string& p) {
    ObjectReader m(v, p);
    readEnabled(m, c.sizeOverLifetime.enabled);
    m.field("size", [&](const json& s, const std::string& sp) { c.sizeOverLifetime.size = readCurve(s, sp); });
  });
  r.field("velocityDamping", [&](const json& v, const std::string& p) {
    ObjectReader m(v, p);
    readEnabled(m, c.velocityDamping.enabled);
    m.field("drag", [&](const json& d, const std::string& dp) { c.velocityDamping.drag = readNumber(d, dp, 0.0f); });
  });
  r.field("textureSheet", [&](const json& v, const std::string& p) { readTextureSheet(v, p, c.textureSheet); });
  // p already includes this "subEmitters", so a top-level list has depth 1.
  r.field("subEmitters", [&](const json& v, const std::string& p) { readSubEmitters(v, p, c.subEmitters, depthOf(p)); });
  r.field("renderer", [&](const json& v, const std::string& p) { readRenderer(v, p, c.renderer); });
}

// ---- writing ----

json toJson(const Curve& c) {
  json a = json::array();
  for (const CurveKey& k : c.keys) a.push_back({k.time, k.value});
  return a;
}

// Emits the form that readMinMax maps back to the same mode; a constant is taken from max.
json toJson(const MinMaxCurve& m) {
  switch (m.mode) {
    case MinMaxCurve::Mode::Constant: return m.max;
    case MinMaxCurve::Mode::RandomBetween: return json::array({m.min, m.max});
    case MinMaxCurve::Mode::Curve: return json{{"curve", toJson(m.curve)}, {"multiplier", m.multiplier}};
  }
  return m.max;
}

// Colours go out as linear arrays rather than hex: readColor takes arrays unconverted, so no sRGB
// step or 8-bit rounding alters them, and components above 1 survive.
json toJson(const glm::vec4& c) { return json::array({c.r, c.g, c.b, c.a}); }
json toJson(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

json toJson(const ColorGradient& g) {
  json colors = json::array(), alphas = json::array();
  for (const ColorKey& k : g.colorKeys) colors.push_back({k.time, toJson(k.color)});
  for (const AlphaKey& k : g.alphaKeys) alphas.push_back({k.time, k.alpha});
  return json{{"color", colors}, {"alpha", alphas}};
}

json toJson(const MinMaxGradient& m) {
  switch (m.mode) {
    case MinMaxGradient::Mode::Color: return toJson(m.colorMax);
    case MinMaxGradient::Mode::TwoColors: return json::array({toJson(m.colorMin), toJson(m.colorMax)});
    case MinMaxGradient::Mode::Gradient: return json{{"gradient", toJson(m.gradient)}};
  }
  return toJson(m.colorMax);
}

// These names must match the table in readShape, or the written config will not parse.
const char* shapeName(EmitterShape s) {
  switch (s) {
    case EmitterShape::Cone: return "cone";
    case EmitterShape::Sphere: return "sphere";
    case EmitterShape::Hemisphere: return "hemisphere";
    case EmitterShape::Circle: return "circle";
    case EmitterShape::Box: return "box";
  }
  return "cone";
}

}  // namespace

// Calls itself for sub-emitters, so a nested config has the same layout as the root.
json particleConfigToJson(const ParticleConfig& c) {
  const auto& m = c.main;
  json j;
  j["main"] = {{"duration", m.duration},
               {"looping", m.looping},
               {"startDelay", toJson(m.startDelay)},
               {"startLifetime", toJson(m.startLifetime)},
               {"startSpeed", toJson(m.startSpeed)},
               {"startSize", toJson(m.startSize)},
               {"startRotation", toJson(m.startRotation)},
               {"startColor", toJson(m.startColor)},
               {"startSizeMultiplier", m.startSizeMultiplier},
               {"gravityModifier", m.gravityModifier},
               {"simulationSpace", m.simulationSpace == SimulationSpace::World ? "world" : "local"},
               {"maxParticles", m.maxParticles},
               {"playOnAwake", m.playOnAwake}};
  json bursts = json::array();
  for (const auto& b : c.emission.bursts) {
    // Equal limits collapse to the single-number form: 200 and 200 become 200, while 40 and 60
    // become [40, 60].
    json count = b.countMin == b.countMax ? json(b.countMin) : json::array({b.countMin, b.countMax});
    bursts.push_back({{"time", b.time}, {"count", count}, {"cycles", b.cycles}, {"interval", b.interval}});
  }
  j["emission"] = {{"enabled", c.emission.enabled}, {"rateOverTime", toJson(c.emission.rateOverTime)}, {"bursts", bursts}};
  const auto& s = c.shape;
  j["shape"] = {{"enabled", s.enabled},
                {"type", shapeName(s.type)},
                {"angle", s.angle},
                {"radius", s.radius},
                {"length", s.length},
                {"boxSize", toJson(s.boxSize)},
                {"emitFrom", s.emitFrom == EmitFrom::Surface ? "surface" : "volume"},
                {"directionFromShape", s.directionFromShape},
                {"randomDirection", s.randomDirection},
                {"position", toJson(s.position)},
                {"rotation", toJson(s.rotation)}};
  j["colorOverLifetime"] = {{"enabled", c.colorOverLifetime.enabled}, {"color", toJson(c.colorOverLifetime.color)}};
  // readCurve refuses an empty array, so a size curve without keys cannot be written as it is.
  // When the module is also disabled it is left out altogether.
  if (!c.sizeOverLifetime.size.keys.empty() || c.sizeOverLifetime.enabled) {
    // An enabled module without keys gets the single key [0, 1], a size factor of 1 at time 0,
    // which the parser accepts.
    json size = c.sizeOverLifetime.size.keys.empty() ? toJson(Curve{{{0.0f, 1.0f}}}) : toJson(c.sizeOverLifetime.size);
    j["sizeOverLifetime"] = {{"enabled", c.sizeOverLifetime.enabled}, {"size", size}};
  }
  j["velocityDamping"] = {{"enabled", c.velocityDamping.enabled}, {"drag", c.velocityDamping.drag}};
  const auto& t = c.textureSheet;
  j["textureSheet"] = {{"enabled", t.enabled},
                       {"columns", t.columns},
                       {"rows", t.rows},
                       {"startFrame", toJson(t.startFrame)},
                       {"frameOverTime", toJson(t.frameOverTime)},
                       {"cycles", t.cycles}};
  json subs = json::array();
  for (const auto& sub : c.subEmitters)
    subs.push_back({{"trigger", sub.trigger == SubEmitterTrigger::Birth ? "birth" : "death"},
                    {"emitter", particleConfigToJson(sub.config)},
                    {"inheritColor", sub.inheritColor},
                    {"inheritSize", sub.inheritSize},
                    {"inheritVelocity", sub.inheritVelocity}});
  j["subEmitters"] = subs;
  j["renderer"] = {{"mode", c.renderer.mode == BillboardMode::Stretched ? "stretched" : "billboard"},
                   {"blend", c.renderer.blend == BlendMode::Alpha ? "alpha" : "additive"},
                   {"texture", c.renderer.texture},
                   {"lengthScale", c.renderer.lengthScale},
                   {"softDistance", c.renderer.softDistance},
                   {"lit", c.renderer.lit}};
  return j;
}

// The boundary where ParseError becomes a return value.
bool parseParticleConfig(const json& j, ParticleConfig& out, std::string* error) {
  try {
    // Filled separately and moved to out after the whole tree has been read, so a failure halfway
    // leaves the caller's config untouched.
    ParticleConfig c;
    readConfig(j, "", c);
    out = std::move(c);
    return true;
  } catch (const ParseError& e) {
    if (error) *error = e.message;
    return false;
  }
}

bool parseParticleConfigText(std::string_view text, ParticleConfig& out, std::string* error) {
  // Looks at the raw text before a JSON tree is built from it; a non-empty result is the reason
  // for refusing it.
  if (std::string deep = jsonNestingError(text); !deep.empty()) {
    if (error) *error = "(root): " + deep;
    return false;
  }
  // With exceptions off, a syntax error yields a discarded value instead of a throw, so valid text
  // is parsed once.
  json j = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    // Parse again with exceptions only to get nlohmann's message with the byte position.
    try {
      json again = json::parse(text.begin(), text.end());
      (void)again;
    } catch (const json::exception& e) {
      if (error) *error = std::string("(root): JSON syntax error: ") + e.what();
      return false;
    }
    // Fallback for the case that the second parse does not throw; the discarded value must still
    // not reach parseParticleConfig.
    if (error) *error = "(root): JSON syntax error";
    return false;
  }
  return parseParticleConfig(j, out, error);
}

}  // namespace fw
