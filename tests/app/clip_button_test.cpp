// The capture button's line, as the user reads it on the item and the show screens: each screen
// has its own button, and the scene may be slowed or paused while a line is up.
#include <gtest/gtest.h>

#include "app/clip_button.h"
#include "app/clip_capture.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_text.h"
#include "temp_folder.h"

namespace fw {
namespace {

struct TwoScreens : testing::Test {
  TwoScreens() : capture(world, fw::test::tempPath("clip_button")) {
    world.clock().setFixedFrameTime(1.0 / 60.0);
    for (Node** screen : {&itemScreen, &showScreen}) {
      *screen = &world.createNode("Screen");
      ClipButton& button = world.createNode("ClipButton", *screen).add<ClipButton>();
      button.Label = &world.createNode("Label", &button.node()).add<UiText>();
    }
    showScreen->setActive(false);
    world.step();
  }
  const std::string& line(Node* screen) { return screen->getInChildren<UiText>()->text; }
  void run(double seconds) {
    for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) world.step();
  }

  World world;
  ClipCapture capture;
  Node* itemScreen = nullptr;
  Node* showScreen = nullptr;
};

TEST_F(TwoScreens, ASavedClipIsSaidForAFewSecondsOnTheScreenWhereItWasMade) {
  capture.setStatus("Saving the last 10 seconds…", true);
  run(8.0);
  EXPECT_EQ(line(itemScreen), "Saving the last 10 seconds…") << "stays up while the clip is made";
  capture.setStatus("Clip saved: clips/clip_001.mp4", false);
  run(1.0);
  EXPECT_EQ(line(itemScreen), "Clip saved: clips/clip_001.mp4");
  run(5.0);
  EXPECT_EQ(line(itemScreen), "");
}

// Back to the menu and into show mode soon after: the show screen's button does not bring up
// the old line again, for another five seconds, as if it were news.
TEST_F(TwoScreens, TheOtherScreenDoesNotRepeatAnOldLine) {
  capture.setStatus("Clip saved: clips/clip_001.mp4", false);
  run(4.0);
  itemScreen->setActive(false);
  showScreen->setActive(true);
  run(0.5);
  EXPECT_EQ(line(showScreen), "Clip saved: clips/clip_001.mp4") << "still news";
  run(1.0);
  EXPECT_EQ(line(showScreen), "");
  itemScreen->setActive(true);
  world.step();
  EXPECT_EQ(line(itemScreen), "");
}

// Paused, the scene's own time stands still; the line goes anyway.
TEST_F(TwoScreens, ALineGoesWhileTheSceneIsPaused) {
  world.clock().setTimeScale(0.0);
  capture.setStatus("Clip saved: clips/clip_001.mp4", false);
  run(1.0);
  EXPECT_EQ(line(itemScreen), "Clip saved: clips/clip_001.mp4");
  run(5.0);
  EXPECT_EQ(line(itemScreen), "");
}

}  // namespace
}  // namespace fw
