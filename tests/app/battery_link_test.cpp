// A shared battery handed to the app at start-up (the page address or --battery): the run opens
// the constructor with it, as a user's tap on the constructor button would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "constructor/battery_code.h"
#include "headless_options.h"
#include "temp_folder.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

class BatteryLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fw::test::tempPath("battery_link");
    fs::remove_all(dir);
    fs::create_directories(dir);
    // After the loader, the constructor copies what it holds: the code must come back.
    std::ofstream(dir / "copy.json")
        << R"([{"at": 2.5, "do": "call", "path": "Canvas/ConstructorPanel/Create", "component": "Create", "method": "CopyCode"}])";
  }
  void TearDown() override { fs::remove_all(dir); }

  int run(const std::string& code) {
    Options o = test::headlessOptions(dir, 64, 96, 3);
    o.seconds = 3;
    o.noAds = true;
    o.scriptFile = (dir / "copy.json").string();
    o.batteryCode = code;
    testing::internal::CaptureStderr();
    const int rc = runApplication(o);
    messages = testing::internal::GetCapturedStderr();
    return rc;
  }

  fs::path dir;
  std::string messages;
};

TEST_F(BatteryLinkTest, TheConstructorOpensWithTheSharedBattery) {
  ChargeTable table = builtInProgram(3);
  table[9] = {4, 9, 8, 1, 30, 200};
  const std::string code = encodeBatteryCode({"From a friend", table});
  EXPECT_EQ(run(code), 0) << messages;
  EXPECT_NE(messages.find("shared battery loaded: \"From a friend\""), std::string::npos) << messages;
  EXPECT_NE(messages.find("battery code: " + code), std::string::npos) << messages;
}

TEST_F(BatteryLinkTest, ABrokenLinkSaysSoAndTheConstructorKeepsItsProgram) {
  const std::string code = encodeBatteryCode({"cut", builtInProgram(3)});
  EXPECT_EQ(run(code.substr(0, code.size() - 6)), 0) << messages;
  EXPECT_NE(messages.find("battery code refused: This battery code is mistyped or incomplete."), std::string::npos)
      << messages;
  EXPECT_NE(messages.find("battery code: " + encodeBatteryCode({"", builtInProgram(0)})), std::string::npos)
      << messages;
}

}  // namespace
}  // namespace fw
