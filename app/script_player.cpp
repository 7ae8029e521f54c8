#include "app/script_player.h"

#include <algorithm>
#include <fstream>

#include "app/touch_tracker.h"

namespace fw {
namespace {
struct ScriptError {
  std::string message;
};

glm::vec2 readPoint(const nlohmann::json& e, const char* key) {
  if (!e.contains(key)) throw ScriptError{std::string("needs \"") + key + "\": [x, y]"};
  const auto& v = e[key];
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    throw ScriptError{std::string("\"") + key + "\" must be [x, y] in pixels"};
  return {v[0].get<float>(), v[1].get<float>()};
}

std::string readString(const nlohmann::json& e, const char* key) {
  if (!e.contains(key) || !e[key].is_string()) throw ScriptError{std::string("needs a string \"") + key + "\""};
  return e[key].get<std::string>();
}

float readNumber(const nlohmann::json& e, const char* key, float fallback, bool required) {
  if (!e.contains(key)) {
    if (required) throw ScriptError{std::string("needs a number \"") + key + "\""};
    return fallback;
  }
  if (!e[key].is_number()) throw ScriptError{std::string("\"") + key + "\" must be a number"};
  return e[key].get<float>();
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
      ScriptAction a{};
      a.at = readNumber(e, "at", 0, true);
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
        a.seconds = readNumber(e, "seconds", 0.3f, false);
      } else if (what == "pinch") {
        a.kind = ScriptAction::Kind::Pinch;
        a.center = readPoint(e, "center");
        a.fromDistance = readNumber(e, "from", 0, true);
        a.toDistance = readNumber(e, "to", 0, true);
        a.seconds = readNumber(e, "seconds", 0.3f, false);
      } else if (what == "screenshot") {
        a.kind = ScriptAction::Kind::Screenshot;
        a.name = readString(e, "name");
        if (a.name.find('/') != std::string::npos || a.name.find("..") != std::string::npos || a.name.empty())
          throw ScriptError{"\"name\" must be a plain file name"};
      } else if (what == "call") {
        a.kind = ScriptAction::Kind::Call;
        a.path = readString(e, "path");
        a.component = readString(e, "component");
        a.method = readString(e, "method");
        if (e.contains("arg")) {
          const auto& v = e["arg"];
          if (v.is_boolean())
            a.arg = v.get<bool>();
          else if (v.is_number_integer())
            a.arg = v.get<int>();
          else if (v.is_number())
            a.arg = v.get<float>();
          else if (v.is_string())
            a.arg = v.get<std::string>();
          else
            throw ScriptError{"\"arg\" must be a boolean, number or string"};
        }
      } else if (what == "type") {
        a.kind = ScriptAction::Kind::Type;
        a.text = readString(e, "text");
        if (e.contains("submit")) {
          if (!e["submit"].is_boolean()) throw ScriptError{"\"submit\" must be true or false"};
          a.submit = e["submit"].get<bool>();
        }
      } else {
        throw ScriptError{"unknown action \"" + what +
                          "\" (tap, tapNode, tapItem, drag, pinch, screenshot, call, type)"};
      }
      if (a.seconds <= 0) throw ScriptError{"\"seconds\" must be positive"};
      out.push_back(std::move(a));
    } catch (const ScriptError& err) {
      error = "entry " + std::to_string(i) + ": " + err.message;
      return std::nullopt;
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const ScriptAction& a, const ScriptAction& b) { return a.at < b.at; });
  return out;
}

std::optional<std::vector<ScriptAction>> loadScript(const std::string& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file + ": cannot be read";
    return std::nullopt;
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(in, nullptr, true, true);
  } catch (const nlohmann::json::parse_error& e) {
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

double ScriptPlayer::endTime() const {
  double end = 0.0;
  for (const ScriptAction& a : actions_) {
    const bool moves = a.kind == ScriptAction::Kind::Drag || a.kind == ScriptAction::Kind::Pinch;
    end = std::max(end, a.at + (moves ? a.seconds : 0.1));
  }
  return end;
}

void ScriptPlayer::add(Gesture g) {
  g.finger = nextFinger_;
  nextFinger_ += 2;
  gestures_.push_back(g);
}

void ScriptPlayer::frame(double now, TouchTracker& touches) {
  while (next_ < actions_.size() && actions_[next_].at <= now + 1e-9) {
    const ScriptAction& a = actions_[next_++];
    switch (a.kind) {
      case ScriptAction::Kind::Tap:
        add({1, now, 0.0, a.pos, a.pos, a.pos, a.pos});
        break;
      case ScriptAction::Kind::TapNode:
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
      case ScriptAction::Kind::Call:
        if (hooks_.call && !hooks_.call(a) && hooks_.warn)
          hooks_.warn("script: call " + a.component + "." + a.method + " on '" + a.path + "' found no such method");
        break;
    }
  }
  for (auto it = gestures_.begin(); it != gestures_.end();) {
    Gesture& g = *it;
    const int fa = g.finger, fb = g.finger + 1;
    if (!g.begun) {
      g.begun = true;
      touches.down(fa, g.a0);
      if (g.fingers == 2) touches.down(fb, g.b0);
      ++it;
      continue;
    }
    const double k = g.seconds > 0 ? std::clamp((now - g.start) / g.seconds, 0.0, 1.0) : 1.0;
    const glm::vec2 pa = g.a0 + (g.a1 - g.a0) * float(k);
    const glm::vec2 pb = g.b0 + (g.b1 - g.b0) * float(k);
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
