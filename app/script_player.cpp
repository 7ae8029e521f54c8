/*
 * Reads a JSON script into actions sorted by time and plays them as finger touches and calls into
 * the app. loadScript() checks and parses the file, then parseScript() returns all the actions or
 * an error for the first bad entry. ScriptPlayer::frame(), called once per frame with a running
 * time that does not go back, first starts the actions that are due, then advances the gestures in
 * progress. Gestures last over several frames, so a script is finished only when no action waits
 * and no finger is still down.
 */
#include "app/script_player.h"


#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "app/touch_tracker.h"
#include "platform/core/json_nesting.h"

namespace fw {
namespace {
// Thrown by the readers below and caught in parseScript(), which puts the entry's number in front
// of the message.
struct ScriptError {
  std::string message;
};

glm::vec2 readPoint(const nlohmann::json& e, const char* key) {
  if (!e.contains(key)) throw ScriptError{std::string("needs \"") + key + "\": [x, y]"};
  const auto& v = e[key];
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    throw ScriptError{std::string("\"") + key + "\" must be [x, y] in pixels"};
  const double x = v[0].get<double>(), y = v[1].get<double>();
  // Written as a negated "within range" so that NaN is refused too; the limit also keeps the
  // conversion to float finite.
  if (!(std::abs(x) <= 1e6 && std::abs(y) <= 1e6))
    throw ScriptError{std::string("\"") + key + "\" must be [x, y] in pixels"};
  return {float(x), float(y)};
}

// An empty string passes; a caller that cannot use one has to check for it.
std::string readString(const nlohmann::json& e, const char* key) {
  if (!e.contains(key) || !e[key].is_string()) throw ScriptError{std::string("needs a string \"") + key + "\""};
  return e[key].get<std::string>();
}

// Times and lengths are capped like --seconds: a script entry a day away would keep a run going
// for good.
constexpr double kLongestScript = 86400.0;

// The fallback stands in only for an absent key: a value of the wrong type is an error even where
// the key is optional.
double readNumber(const nlohmann::json& e, const char* key, double fallback, bool required) {
  if (!e.contains(key)) {
    if (required) throw ScriptError{std::string("needs a number \"") + key + "\""};
    return fallback;
  }
  if (!e[key].is_number()) throw ScriptError{std::string("\"") + key + "\" must be a number"};
  return e[key].get<double>();
}

double readSeconds(const nlohmann::json& e, const char* key, double fallback, bool required) {
  const double v = readNumber(e, key, fallback, required);
  // The message reads e[key], which must exist in a const object. That holds while each fallback
  // is below the cap, since an absent key then cannot get here. Negative values pass and are
  // refused in parseScript().
  if (!(v <= kLongestScript))
    throw ScriptError{std::string("\"") + key + "\" must be at most 86400 seconds, got " + e[key].dump()};
  return v;
}

float readDistance(const nlohmann::json& e, const char* key) {
  const double v = readNumber(e, key, 0, true);
  if (!(std::abs(v) <= 1e6)) throw ScriptError{std::string("\"") + key + "\" must be a distance in pixels"};
  return float(v);
}

// A call's argument as its JSON says it; a whole number beyond int stays a float so the method's
// own argument type decides whether it is acceptable.
Arg readArg(const nlohmann::json& v) {
  if (v.is_boolean()) return v.get<bool>();
  // Tested before is_number(), which is true of whole numbers as well.
  if (v.is_number_integer()) {
    const double d = v.get<double>();
    // Compared as a double, so even an unsigned value too large for int64_t is refused before the
    // conversion: 2147483647 passes, 3000000000 does not.
    if (d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max()))
      return int(v.get<int64_t>());
    throw ScriptError{"\"arg\" " + v.dump() + " is out of range for a number argument"};
  }
  if (v.is_number()) {
    const double d = v.get<double>();
    if (!(std::abs(d) <= double(std::numeric_limits<float>::max())))
      throw ScriptError{"\"arg\" " + v.dump() + " is out of range for a number argument"};
    return float(d);
  }
  if (v.is_string()) return v.get<std::string>();
  throw ScriptError{"\"arg\" must be a boolean, number or string"};
}
}  // namespace

std::optional<std::vector<ScriptAction>> parseScript(const nlohmann::json& j, std::string& error) {
  if (!j.is_array()) {
    error = "a script is a JSON array of actions";
    return std::nullopt;
  }
  std::vector<ScriptAction> out;
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& e = j[i];
    try {
      if (!e.is_object()) throw ScriptError{"expected an object"};
      // Fields that the action's kind does not use keep their defaults.
      ScriptAction a{};
      a.entry = i;
      a.at = readSeconds(e, "at", 0, true);
      if (a.at < 0) throw ScriptError{"\"at\" must not be negative"};
      const std::string what = readString(e, "do");
      if (what == "tap") {
        a.kind = ScriptAction::Kind::Tap;
        a.pos = readPoint(e, "pos");
      } else if (what == "tapNode") {
        a.kind = ScriptAction::Kind::TapNode;
        a.path = readString(e, "path");
        if (e.contains("optional")) {
          if (!e["optional"].is_boolean()) throw ScriptError{"\"optional\" must be true or false"};
          a.optional = e["optional"].get<bool>();
        }
      } else if (what == "tapItem") {
        a.kind = ScriptAction::Kind::TapItem;
      } else if (what == "drag") {
        a.kind = ScriptAction::Kind::Drag;
        a.from = readPoint(e, "from");
        a.to = readPoint(e, "to");
        a.seconds = readSeconds(e, "seconds", 0.3, false);
      } else if (what == "pinch") {
        a.kind = ScriptAction::Kind::Pinch;
        a.center = readPoint(e, "center");
        a.fromDistance = readDistance(e, "from");
        a.toDistance = readDistance(e, "to");
        a.seconds = readSeconds(e, "seconds", 0.3, false);
      } else if (what == "back") {
        a.kind = ScriptAction::Kind::Back;
      } else if (what == "layout") {
        a.kind = ScriptAction::Kind::Layout;
        a.name = readString(e, "name");
      } else if (what == "screenshot") {
        a.kind = ScriptAction::Kind::Screenshot;
        a.name = readString(e, "name");
        // Stops a name from leading to another folder: "orbit" passes, "../orbit" and "a/b" do
        // not.
        if (a.name.find('/') != std::string::npos || a.name.find("..") != std::string::npos || a.name.empty())
          throw ScriptError{"\"name\" must be a plain file name"};
      } else if (what == "call") {
        a.kind = ScriptAction::Kind::Call;
        a.path = readString(e, "path");
        a.component = readString(e, "component");
        a.method = readString(e, "method");
        if (e.contains("arg")) a.arg = readArg(e["arg"]);
      } else if (what == "type") {
        a.kind = ScriptAction::Kind::Type;
        a.text = readString(e, "text");
        if (e.contains("submit")) {
          if (!e["submit"].is_boolean()) throw ScriptError{"\"submit\" must be true or false"};
          a.submit = e["submit"].get<bool>();
        }
      } else {
        throw ScriptError{"unknown action \"" + what +
                          "\" (tap, tapNode, tapItem, drag, pinch, screenshot, call, type, back, layout)"};
      }
      // Checked for every kind, but only drag and pinch read the key; the others pass with the
      // default of 0.3.
      if (a.seconds <= 0) throw ScriptError{"\"seconds\" must be positive"};
      out.push_back(std::move(a));
    } catch (const ScriptError& err) {
      // Entries count from 0, so the first one is "entry 0".
      error = "entry " + std::to_string(i) + ": " + err.message;
      return std::nullopt;
    }
  }
  // frame() stops at the first action that is not yet due, so the list must be in time order. The
  // sort is stable: entries with the same time run in the order they were written.
  std::stable_sort(out.begin(), out.end(), [](const ScriptAction& a, const ScriptAction& b) { return a.at < b.at; });
  return out;
}

std::optional<std::vector<ScriptAction>> loadScript(const std::string& file, std::string& error) {
  std::error_code ec;
  // Opening a folder as a stream can succeed on Linux and fail only on reading, so it is ruled out
  // first.
  if (std::filesystem::is_directory(file, ec)) {
    error = file + ": is a folder, not a script file";
    return std::nullopt;
  }
  std::ifstream in(file);
  if (!in) {
    error = file + ": cannot be read";
    return std::nullopt;
  }
  const std::string text(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) {
    error = file + ": reading failed";
    return std::nullopt;
  }
  // Looks at the raw text, before the parser builds anything from it.
  if (std::string deep = jsonNestingError(text); !deep.empty()) {
    error = file + ": " + deep;
    return std::nullopt;
  }
  nlohmann::json j;
  try {
    // The last argument lets the parser skip comments, so a script may contain them.
    j = nlohmann::json::parse(text, nullptr, true, true);
  } catch (const nlohmann::json::exception& e) {
    error = file + ": not valid JSON (" + e.what() + ")";
    return std::nullopt;
  }
  auto actions = parseScript(j, error);
  if (!actions) error = file + ": " + error;
  return actions;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptAction> actions, Hooks hooks)
    : actions_(std::move(actions)), hooks_(std::move(hooks)) {}

bool ScriptPlayer::finished() const { return next_ >= actions_.size() && gestures_.empty(); }

// The latest end of any action, not the end of the last one, as a long drag may outlast what
// starts after it. A drag at 4.0 lasting 0.6 ends at 4.6; a tap at 3.0 counts until 3.1, which
// leaves time for its release.
double ScriptPlayer::endTime() const {
  double end = 0.0;
  for (const ScriptAction& a : actions_) {
    const bool moves = a.kind == ScriptAction::Kind::Drag || a.kind == ScriptAction::Kind::Pinch;
    end = std::max(end, a.at + (moves ? a.seconds : 0.1));
  }
  return end;
}

// Each gesture takes two finger ids even if it uses one, so overlapping gestures do not share any:
// the first gets 10 and 11, the next 12 and 13.
void ScriptPlayer::add(Gesture g) {
  g.finger = nextFinger_;
  nextFinger_ += 2;
  gestures_.push_back(g);
}

void ScriptPlayer::frame(double now, TouchTracker& touches) {
  // The small tolerance lets an action start on its frame when summed frame times fall just short
  // of it. All actions due by now start in this same frame.
  while (next_ < actions_.size() && actions_[next_].at <= now + 1e-9) {
    const ScriptAction& a = actions_[next_++];
    switch (a.kind) {
      case ScriptAction::Kind::Tap:
        // No duration and four equal points: the finger goes down in this frame and up in the
        // next.
        add({1, now, 0.0, a.pos, a.pos, a.pos, a.pos});
        break;
      case ScriptAction::Kind::TapNode:
        // The place is looked up when the tap is due, since the screen may have changed until
        // then. A hook that is not set counts as a node not found.
        if (auto p = hooks_.nodeCenter ? hooks_.nodeCenter(a.path) : std::nullopt)
          add({1, now, 0.0, *p, *p, *p, *p});
        else if (hooks_.warn && !a.optional)
          hooks_.warn("script: no UI node '" + a.path + "' on screen to tap");
        break;
      case ScriptAction::Kind::TapItem:
        if (auto p = hooks_.itemCenter ? hooks_.itemCenter() : std::nullopt)
          add({1, now, 0.0, *p, *p, *p, *p});
        else if (hooks_.warn)
          hooks_.warn("script: no item in play to tap");
        break;
      case ScriptAction::Kind::Drag:
        add({1, now, a.seconds, a.from, a.to, a.from, a.to});
        break;
      case ScriptAction::Kind::Pinch: {
        // Each finger sits half the distance from the center, on a horizontal line. With the
        // center at x = 640 and distances 120 to 360, the fingers go from 580 and 700 to 460 and
        // 820.
        const glm::vec2 h0(a.fromDistance * 0.5f, 0.0f), h1(a.toDistance * 0.5f, 0.0f);
        add({2, now, a.seconds, a.center - h0, a.center - h1, a.center + h0, a.center + h1});
        break;
      }
      case ScriptAction::Kind::Screenshot:
        if (hooks_.screenshot) hooks_.screenshot(a.name);
        break;
      case ScriptAction::Kind::Type:
        if (hooks_.type) hooks_.type(a.text, a.submit);
        break;
      case ScriptAction::Kind::Back:
        if (hooks_.back) hooks_.back();
        break;
      case ScriptAction::Kind::Layout:
        if (hooks_.layout) hooks_.layout(a.name);
        break;
      case ScriptAction::Kind::Call:
        // After a failed call the later ones are skipped, so error_ keeps the first failure.
        if (hooks_.call && error_.empty())
          if (const std::string why = hooks_.call(a); !why.empty())
            error_ = "script entry " + std::to_string(a.entry) + ": call " + a.component + "." + a.method + " on '" +
                     a.path + "': " + why;
        break;
    }
  }
  for (auto it = gestures_.begin(); it != gestures_.end();) {
    Gesture& g = *it;
    const int fa = g.finger, fb = g.finger + 1;
    // A new gesture only touches down in its first frame, so down and up reach the tracker in
    // different frames.
    if (!g.begun) {
      g.begun = true;
      touches.down(fa, g.a0);
      if (g.fingers == 2) touches.down(fb, g.b0);
      ++it;
      continue;
    }
    // Progress counts from the frame that started the gesture, not from the script's time. A drag
    // from x = 400 to 800 over 0.6 s is at 600 after 0.3 s. A duration of 0 gives 1 without
    // dividing.
    const double k = g.seconds > 0 ? std::clamp((now - g.start) / g.seconds, 0.0, 1.0) : 1.0;
    const glm::vec2 pa = g.a0 + (g.a1 - g.a0) * float(k);
    const glm::vec2 pb = g.b0 + (g.b1 - g.b0) * float(k);
    // Since k is capped at 1, the release lands on the end point even when the frame comes later
    // than the gesture's end.
    if (k >= 1.0) {
      touches.up(fa, pa);
      if (g.fingers == 2) touches.up(fb, pb);
      it = gestures_.erase(it);
    } else {
      touches.move(fa, pa);
      if (g.fingers == 2) touches.move(fb, pb);
      ++it;
    }
  }
}

}  // namespace fw
