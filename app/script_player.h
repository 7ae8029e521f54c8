#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/scene/arg.h"

namespace fw {

class TouchTracker;

// A script of timed actions that drives the app as a user's fingers would:
//
//   [{"at": 1.5, "do": "tap", "pos": [640, 360]},
//    {"at": 2.0, "do": "tapNode", "path": "Canvas/MenuPanel/MainMenu/Single"},
//    {"at": 3.0, "do": "tapItem"},
//    {"at": 4.0, "do": "drag", "from": [400, 400], "to": [800, 380], "seconds": 0.6},
//    {"at": 5.0, "do": "pinch", "center": [640, 360], "from": 120, "to": 360, "seconds": 0.5},
//    {"at": 6.0, "do": "screenshot", "name": "orbit"},
//    {"at": 7.0, "do": "call", "path": "Menu", "component": "Menu", "method": "CreatePyro", "arg": 4},
//    {"at": 8.0, "do": "type", "text": "Golden night", "submit": true},
//    {"at": 9.0, "do": "back"},
//    {"at": 9.5, "do": "layout", "name": "menu"}]
//
// "back" presses the back key (Escape). "layout" writes a `ui_layout` trace event with the
// screen size and the rectangle of every UI element shown, so a run can check its layout.
// "at" is running time in seconds. Positions are pixels, origin top left. A tapNode may say
// "optional": true for a node that may not be there (a dialog shown only on first start).
struct ScriptAction {
  enum class Kind { Tap, TapNode, TapItem, Drag, Pinch, Screenshot, Call, Type, Back, Layout };
  Kind kind;
  size_t entry = 0;  // its place in the script, for messages
  double at = 0.0;
  glm::vec2 pos{0.0f}, from{0.0f}, to{0.0f}, center{0.0f};
  float fromDistance = 0.0f, toDistance = 0.0f;
  double seconds = 0.3;
  std::string path, component, method, name;
  Arg arg;
  bool optional = false;  // "optional": true: a tapNode whose node is not on screen is skipped quietly
  std::string text;       // typed into the text field being edited
  bool submit = false;    // then Return
};

// Parses a script; nullopt with `error` naming the entry when it is malformed.
std::optional<std::vector<ScriptAction>> parseScript(const nlohmann::json& j, std::string& error);
std::optional<std::vector<ScriptAction>> loadScript(const std::string& file, std::string& error);

// Plays a script into a touch tracker, one frame at a time. What needs the app (where a UI node
// or the item in play is on screen, screenshots, calls) goes through the hooks.
class ScriptPlayer {
 public:
  struct Hooks {
    std::function<std::optional<glm::vec2>(const std::string& path)> nodeCenter;
    std::function<std::optional<glm::vec2>()> itemCenter;
    std::function<void(const std::string& name)> screenshot;
    // Empty when the call was made, else what is missing or wrong.
    std::function<std::string(const ScriptAction&)> call;
    std::function<void(const std::string& text, bool submit)> type;
    std::function<void()> back;
    std::function<void(const std::string& name)> layout;
    std::function<void(const std::string& message)> warn;
  };
  ScriptPlayer(std::vector<ScriptAction> actions, Hooks hooks);

  // Feeds the touches of the frame that starts at running time `now`.
  void frame(double now, TouchTracker& touches);
  bool finished() const;
  // Set once an entry could not be carried out (a call to a missing node, component or method, or
  // with an argument the method does not take); the run should stop there.
  const std::string& error() const { return error_; }
  const std::vector<ScriptAction>& actions() const { return actions_; }
  double endTime() const;

 private:
  struct Gesture {
    int fingers;
    double start, seconds;
    glm::vec2 a0, a1, b0, b1;  // finger paths
    int finger = 0;            // its first finger's id; a pinch also uses the next one
    bool begun = false;
  };
  void add(Gesture g);
  std::vector<ScriptAction> actions_;
  size_t next_ = 0;
  Hooks hooks_;
  std::string error_;
  std::vector<Gesture> gestures_;
  int nextFinger_ = 10;
};

}  // namespace fw
