/*
 * Takes JSON scripts through parseScript and plays the resulting actions with a ScriptPlayer. The
 * player is given the time of each frame; it passes finger movements to a TouchTracker, whose
 * frame() then yields the touches of that frame, and asks the hooks for whatever needs the app:
 * positions of nodes and items, screenshots and method calls. The tests cover refused scripts,
 * finger paths over time, the hooks, and the error left by a failed call.
 */
#include <gtest/gtest.h>

#include "app/script_player.h"
#include "app/touch_tracker.h"

namespace fw {
namespace {

TEST(Script, MalformedEntriesAreNamed) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Entries are counted from 0, so a bad second entry is "entry 1". The numbers here are valid
  // JSON and are refused for their size: 1e39 is more than a float can hold, 3e38 would fit one
  // but is no accepted distance, and 10000000000 is beyond a 32-bit integer.
  const Case cases[] = {
      {R"({"at": 1})", "a script is a JSON array"},
      {R"([{"do": "tap", "pos": [1, 2]}])", "entry 0: needs a number \"at\""},
      {R"([{"at": 1, "do": "tap", "pos": [1, 2]}, {"at": 2, "do": "fly"}])", "entry 1: unknown action \"fly\""},
      {R"([{"at": 1, "do": "tap", "pos": [1]}])", "entry 0: \"pos\" must be [x, y]"},
      {R"([{"at": 1, "do": "drag", "from": [1, 2], "to": [3, 4], "seconds": 0}])", "\"seconds\" must be positive"},
      {R"([{"at": 1, "do": "screenshot", "name": "../escape"}])", "\"name\" must be a plain file name"},
      {R"([{"at": 1, "do": "call", "path": "Menu", "component": "Menu"}])", "needs a string \"method\""},
      {R"([{"at": -1, "do": "tapItem"}])", "\"at\" must not be negative"},
      // Times beyond a day would keep a run going for good.
      {R"([{"at": 1e30, "do": "tapItem"}])", "entry 0: \"at\" must be at most 86400 seconds"},
      {R"([{"at": 1, "do": "drag", "from": [1, 2], "to": [3, 4], "seconds": 1e300}])", "\"seconds\" must be at most"},
      {R"([{"at": 1, "do": "pinch", "center": [1, 2], "from": 1, "to": 3e38}])", "\"to\" must be a distance"},
      {R"([{"at": 1, "do": "tap", "pos": [1e39, 2]}])", "\"pos\" must be [x, y]"},
      {R"([{"at": 1, "do": "call", "path": "Menu", "component": "Menu", "method": "CreatePyro", "arg": 10000000000}])",
       "\"arg\" 10000000000 is out of range"},
      {R"([{"at": 1, "do": "call", "path": "M", "component": "Menu", "method": "X", "arg": [1]}])",
       "\"arg\" must be a boolean, number or string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    EXPECT_FALSE(parseScript(nlohmann::json::parse(c.json), error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(Script, DragAndPinchBecomeFingerPaths) {
  std::string error;
  auto actions = parseScript(nlohmann::json::parse(R"([
    {"at": 0.0, "do": "drag", "from": [0, 0], "to": [100, 0], "seconds": 0.5},
    {"at": 1.0, "do": "pinch", "center": [500, 500], "from": 100, "to": 300, "seconds": 0.5}])"),
                             error);
  ASSERT_TRUE(actions) << error;
  // Drag and pinch carry their own coordinates, so no hooks are needed.
  ScriptPlayer player(*actions, {});
  TouchTracker touches;
  std::vector<std::vector<Touch>> frames;
  // Steps of 0.05 s put the drag in frames 0 to 10 and the pinch in frames 20 to 30. The loop runs
  // through i = 70 even if the player finishes sooner, so the indices used below exist; 100 ends
  // it if the player never finishes.
  for (int i = 0; i <= 100 && !(player.finished() && i > 70); ++i) {
    // The player must act before frame() is read, or each touch would show up one frame late.
    player.frame(i * 0.05, touches);
    frames.push_back(touches.frame());
  }
  // The drag: begins at its start, moves to its end, ends there.
  EXPECT_EQ(frames[0].size(), 1u);
  EXPECT_EQ(frames[0][0].phase, TouchPhase::Began);
  // Frame 5 is at 0.25 s, half of the drag's 0.5 s, so the finger is half way along its 100.
  EXPECT_EQ(frames[5][0].position, glm::vec2(50, 0));
  EXPECT_EQ(frames[10][0].phase, TouchPhase::Ended);
  EXPECT_EQ(frames[10][0].position, glm::vec2(100, 0));
  // The pinch: two fingers 100 apart, then 300 apart when they lift.
  ASSERT_EQ(frames[20].size(), 2u);
  EXPECT_FLOAT_EQ(glm::distance(frames[20][0].position, frames[20][1].position), 100.0f);
  ASSERT_EQ(frames[30].size(), 2u);
  EXPECT_EQ(frames[30][0].phase, TouchPhase::Ended);
  EXPECT_FLOAT_EQ(glm::distance(frames[30][0].position, frames[30][1].position), 300.0f);
  EXPECT_TRUE(player.finished());
}

TEST(Script, HooksServeNodesItemsScreenshotsAndCalls) {
  std::string error;
  // All four are due at 0, so a single frame runs them, in the order they are written.
  auto actions = parseScript(nlohmann::json::parse(R"([
    {"at": 0, "do": "tapNode", "path": "Canvas/Go"}, {"at": 0, "do": "screenshot", "name": "menu"},
    {"at": 0, "do": "call", "path": "Menu", "component": "Menu", "method": "CreatePyro", "arg": 4},
    {"at": 0, "do": "tapItem"}])"),
                             error);
  ASSERT_TRUE(actions) << error;
  std::vector<std::string> log;
  ScriptPlayer::Hooks hooks;
  // The position returned here is where the tap must land, as the touch at the end shows.
  hooks.nodeCenter = [&](const std::string& p) -> std::optional<glm::vec2> {
    log.push_back("node " + p);
    return glm::vec2(10, 20);
  };
  // With no item to tap, the player warns and adds no touch.
  hooks.itemCenter = [&]() -> std::optional<glm::vec2> { return std::nullopt; };
  hooks.screenshot = [&](const std::string& n) { log.push_back("shot " + n); };
  hooks.call = [&](const ScriptAction& a) {
    log.push_back("call " + a.method + " " + argToString(a.arg));
    // An empty string means the call was made; other text is the reason it was not.
    return std::string();
  };
  hooks.warn = [&](const std::string& m) { log.push_back("warn " + m); };
  ScriptPlayer player(*actions, hooks);
  TouchTracker touches;
  player.frame(0.0, touches);
  EXPECT_EQ(log, (std::vector<std::string>{"node Canvas/Go", "shot menu", "call CreatePyro 4",
                                           "warn script: no item in play to tap"}));
  auto f = touches.frame();
  // The one touch is tapNode's.
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].position, glm::vec2(10, 20));
}

// A call that cannot be made stops the script, naming the entry in the file (not its place in
// time order) and what the app found missing.
TEST(Script, AFailedCallNamesItsEntry) {
  std::string error;
  // The times are out of file order on purpose: by time, the call on Nowhere comes first, yet the
  // error must say entry 1, its place in the file, and not 0.
  auto actions = parseScript(nlohmann::json::parse(R"([
    {"at": 2, "do": "call", "path": "Menu", "component": "Menu", "method": "CreatePyro", "arg": 4},
    {"at": 1, "do": "call", "path": "Nowhere", "component": "Menu", "method": "GoShow"},
    {"at": 3, "do": "screenshot", "name": "late"}])"),
                             error);
  ASSERT_TRUE(actions) << error;
  std::vector<std::string> log;
  ScriptPlayer::Hooks hooks;
  hooks.call = [&](const ScriptAction& a) -> std::string {
    log.push_back(a.path);
    return a.path == "Nowhere" ? "no node 'Nowhere'" : "";
  };
  ScriptPlayer player(*actions, hooks);
  TouchTracker touches;
  // At 1.0 s the call on Nowhere is the one entry due; the others wait for 2 and 3 s.
  player.frame(1.0, touches);
  EXPECT_EQ(player.error(), "script entry 1: call Menu.GoShow on 'Nowhere': no node 'Nowhere'");
  EXPECT_EQ(log, std::vector<std::string>{"Nowhere"});
}

}  // namespace
}  // namespace fw
