#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "headless_options.h"
#include "platform/render/image.h"
#include "temp_folder.h"

namespace fw {
namespace {

// A user's walk through the app, as a script played headless: the loader, the menu, a
// sub-menu and its pages, placing an item, lighting it with a tap, orbiting, zooming out, the
// fuse burning down to its bang, and back to the menu.
class WalkTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fw::test::tempPath("walk");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::vector<nlohmann::json> trace() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  // Plays a script of tests/app (written for a 540x960 screen) on a 270x480 one.
  int play(const char* scriptName) {
    Options o = test::headlessOptions(dir, 270, 480, 7);
    o.captureFps = 2;
    o.outDir = (dir / "out").string();
    o.traceFile = (dir / "trace.jsonl").string();
    std::ifstream in(std::filesystem::path(FW_TESTS_DIR) / "app" / scriptName);
    nlohmann::json script = nlohmann::json::parse(in);
    for (auto& a : script)
      for (const char* key : {"pos", "from", "to"})
        if (a.contains(key)) a[key] = {a[key][0].get<float>() * 0.5f, a[key][1].get<float>() * 0.5f};
    std::ofstream(dir / "script.json") << script.dump();
    o.scriptFile = (dir / "script.json").string();
    return runApplication(o);
  }
  static double meanBrightness(const Image& img) {
    double sum = 0;
    for (size_t i = 0; i < img.rgba.size(); i += 4) sum += img.rgba[i] + img.rgba[i + 1] + img.rgba[i + 2];
    return sum / (3.0 * double(img.rgba.size() / 4));
  }
  std::filesystem::path dir;
};

TEST_F(WalkTest, MenuSubMenuItemTapOrbitZoomAndBack) {
  ASSERT_EQ(play("walk.json"), 0);

  const auto entries = trace();
  auto clicked = [&](const std::string& path) {
    return std::any_of(entries.begin(), entries.end(), [&](const nlohmann::json& e) {
      return e["event"] == "event" && e["name"] == "onClick" && e["path"] == path;
    });
  };
  auto count = [&](const char* event, const char* key, const std::string& value) {
    return std::count_if(entries.begin(), entries.end(),
                         [&](const nlohmann::json& e) { return e["event"] == event && e[key] == value; });
  };
  EXPECT_EQ(count("scene", "event", "scene"), 2);
  EXPECT_TRUE(clicked("Canvas/MenuPanel/MainMenu/Single"));
  EXPECT_TRUE(clicked("Canvas/MenuPanel/Catalog/Pages/Content/Page0/CatalogButton"));
  EXPECT_TRUE(clicked("Canvas/GamePanel/Zoom"));
  EXPECT_TRUE(clicked("Canvas/GamePanel/Back"));
  EXPECT_EQ(count("clone", "name", "RocketCrackle"), 1);
  EXPECT_EQ(count("event", "name", "FitilStop"), 1);  // lit by the tap, burnt down
  EXPECT_EQ(count("destroy", "name", "RocketCrackle"), 1);  // gone with the back button

  // Every screen was captured, and the menu does not look like the night field.
  for (const char* shot : {"01_menu", "02_single_items", "03_second_page", "04_item", "05_lit_and_orbited",
                           "06_zoomed_out", "07_burning", "08_after", "09_back_in_the_menu"})
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / (std::string(shot) + ".png"))) << shot;
  const Image menu = readImage((dir / "out" / "01_menu.png").string());
  const Image item = readImage((dir / "out" / "04_item.png").string());
  ASSERT_EQ(menu.width, 270);
  EXPECT_GT(std::abs(meanBrightness(menu) - meanBrightness(item)), 1.0);
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "contact.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "audio.wav"));
}

// First start in a consent region: the dialog comes before any advertisement. The third return
// to the menu shows a house card; its close control appears after a moment and dismisses it.
TEST_F(WalkTest, ConsentFirstThenAHouseAdOnTheThirdReturn) {
  ASSERT_EQ(play("ads_walk.json"), 0);
  const auto entries = trace();
  auto frameOf = [&](const char* event, const char* key, const std::string& value, int nth = 0) -> int64_t {
    for (const auto& e : entries)
      if (e["event"] == event && e[key] == value && nth-- == 0) return e["frame"].get<int64_t>();
    return -1;
  };
  const int64_t consentDone = frameOf("event", "path", "Canvas/ConsentDialog/Panel/Done");
  const int64_t thirdReturn = frameOf("event", "path", "Canvas/GamePanel/Back", 1);
  const int64_t adShown = frameOf("clone", "name", "HouseAdCard");
  const int64_t adClosed = frameOf("destroy", "name", "HouseAdCard");
  ASSERT_GE(consentDone, 0);
  ASSERT_GE(adShown, 0);
  EXPECT_EQ(frameOf("clone", "name", "HouseAdCard", 1), -1);  // one card, on the third return only
  EXPECT_EQ(adShown, thirdReturn);
  EXPECT_GT(adShown, consentDone);
  EXPECT_GT(adClosed, adShown);
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "00_consent_on_first_start.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "01_house_ad_on_the_third_return.png"));
}

// The constructor: open it, edit a charge, save a preset; restart the app, see the preset's
// plate, load it and fire the constructed battery from the catalog.
TEST_F(WalkTest, ConstructorPresetSurvivesARestartAndFiresTheBattery) {
  ASSERT_EQ(play("constructor_save.json"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "user" / "FireworksSave.dat"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "04_preset_saved.png"));
  ASSERT_EQ(play("constructor_load.json"), 0);  // the same user folder: a restart
  const auto entries = trace();
  auto count = [&](const char* event, const char* key, const std::string& value) {
    return std::count_if(entries.begin(), entries.end(), [&](const nlohmann::json& e) {
      return e["event"] == event && e.contains(key) && e[key].get<std::string>().find(value) != std::string::npos;
    });
  };
  EXPECT_EQ(count("clone", "name", "Plate"), 1);  // the saved preset's plate, read back from the file
  EXPECT_EQ(count("clone", "name", "CreateMrt"), 1);
  EXPECT_GE(count("sequence", "path", "CreateMrt"), 10);  // lit: each of the ten charges is timed
  EXPECT_GE(count("clone", "name", "CrtMrtShell"), 10);
}

}  // namespace
}  // namespace fw
