#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "headless_options.h"
#include "temp_folder.h"

namespace fw {
namespace {

// Every screen at every phone shape, walked as a user would (tests/app/screens_walk.json, written
// for a 540x960 screen and stretched to each shape), with the UI's element rectangles written to
// the trace at each stop. Shapes are run at half their pixel size: the layout depends on the
// shape only (so 960x540 stands for 1280x720 too), and small frames keep the run short.
struct Shape {
  const char* name;
  int width, height;
};

class ScreensTest : public testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    dir = fw::test::tempPath("screens_" + std::string(GetParam().name));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The ui_layout records of the walk, by name.
  std::map<std::string, nlohmann::json> walk() {
    const Shape s = GetParam();
    std::ifstream in(std::filesystem::path(FW_TESTS_DIR) / "app" / "screens_walk.json");
    nlohmann::json script = nlohmann::json::parse(in);
    const float sx = float(s.width) / 540.0f, sy = float(s.height) / 960.0f;
    for (auto& a : script)
      for (const char* key : {"pos", "from", "to"})
        if (a.contains(key)) a[key] = {a[key][0].get<float>() * sx, a[key][1].get<float>() * sy};
    std::ofstream(dir / "script.json") << script.dump();
    Options o = test::headlessOptions(dir, s.width, s.height, 5);
    o.fixedDt = 1.0 / 30.0;  // the layout does not depend on the frame rate; half the frames
    o.slowMotion = true;     // with the optional speed button of the item and show screens
    o.scriptFile = (dir / "script.json").string();
    o.traceFile = (dir / "trace.jsonl").string();
    EXPECT_EQ(runApplication(o), 0);
    std::map<std::string, nlohmann::json> out;
    std::ifstream trace(dir / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
      nlohmann::json e = nlohmann::json::parse(line);
      if (e["event"] == "ui_layout") out[e["name"].get<std::string>()] = e;
    }
    return out;
  }
  std::filesystem::path dir;
};

struct Box {
  float x0, y0, x1, y1;
  static Box of(const nlohmann::json& j) { return {j[0], j[1], j[2], j[3]}; }
  bool within(const Box& o, float slack) const {
    return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
  }
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  // Off `o` but for a sliver under a pixel (a panel slid just past the edge).
  bool outside(const Box& o) const {
    return std::min(x1, o.x1) - std::max(x0, o.x0) < 1.0f || std::min(y1, o.y1) - std::max(y0, o.y0) < 1.0f;
  }
};

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const nlohmann::json* element(const nlohmann::json& layout, const std::string& pathTail) {
  for (const auto& e : layout["elements"])
    if (endsWith(e["path"].get<std::string>(), pathTail)) return &e;
  return nullptr;
}

TEST_P(ScreensTest, EveryScreenFitsAndKeepsItsPartsApart) {
  const auto layouts = walk();
  const std::vector<std::string> screens = {
      "menu", "single page 1", "single page 2", "single page 3", "single page 4", "batteries by swipe",
      "menu after back", "batteries", "item", "item lit", "show mode", "constructor", "charge", "no presets",
      "presets", "name typed", "help", "replay offered", "house ad", "house ad closable", "menu at last"};
  for (const std::string& name : screens) ASSERT_TRUE(layouts.count(name)) << "no layout of " << name;

  for (const auto& [name, layout] : layouts) {
    const Box screen{0.0f, 0.0f, layout["screen"][0].get<float>(), layout["screen"][1].get<float>()};
    for (const auto& e : layout["elements"]) {
      const std::string path = e["path"];
      const Box shown = Box::of(e["shown"]);
      // What lies wholly off the screen is put away (the drag ghost between drags, a panel slid
      // aside); what is on it must be there whole.
      if (shown.outside(screen)) continue;
      EXPECT_TRUE(shown.within(screen, 0.5f)) << name << ": " << path << " reaches outside the screen";
      if (e.contains("textBox")) {
        const Box text = Box::of(e["textBox"]);
        EXPECT_TRUE(text.within(screen, 0.5f)) << name << ": the text of " << path << " runs off the screen";
        // Text stays within its own rectangle's width (a button's label within the button).
        const Box rect = Box::of(e["rect"]);
        EXPECT_TRUE(text.x0 >= rect.x0 - 1.0f && text.x1 <= rect.x1 + 1.0f)
            << name << ": the text \"" << e["text"].get<std::string>() << "\" of " << path << " is wider than it";
      }
    }
  }

  // Parts that must not cover each other, on the screens that show both.
  struct Apart {
    const char* screen;
    const char* a;
    const char* b;
  } apart[] = {
      {"menu", "MainMenu/Title", "MainMenu/Single"},       {"menu", "MainMenu/Title", "MainMenu/Batteries"},
      {"menu", "MainMenu/Subtitle", "MainMenu/Single"},    {"menu", "MainMenu/Subtitle", "MainMenu/Batteries"},
      {"menu", "MainMenu/Exit", "MainMenu/Privacy"},       {"batteries", "Catalog/Header", "MrtMenu/Build"},
      {"single page 1", "Catalog/Header", "SingleMenu/Back"},
      {"constructor", "Create/Magazine", "Main/Background"}, {"constructor", "Create/MagazineLabel", "Main/Background"},
      {"constructor", "Create/Magazine1", "Main/Background"}, {"constructor", "Create/Magazine2", "Main/Background"},
      {"constructor", "Create/AutoZoom", "Main/Background"}, {"constructor", "Create/HelpButton", "Main/Background"},
      {"replay offered", "GamePanel/Replay", "GamePanel/Zoom"}, {"replay offered", "GamePanel/Replay", "GamePanel/AutoZoom"},
      {"replay offered", "GamePanel/Replay", "GamePanel/Director"},
      {"constructor", "Canvas/FPS", "Create/Main/Title"},  {"constructor", "Canvas/FPS", "Create/Main/Background"},
      {"charge", "Canvas/FPS", "Main/Zarad/Background"},   {"presets", "Canvas/FPS", "Main/Save/Background"},
      {"menu", "Canvas/FPS", "MainMenu/Title"},            {"batteries", "Canvas/FPS", "Catalog/Header"},
      {"show mode", "ShowPanel/Hint", "ShowPanel/Back"},   {"show mode", "ShowPanel/Hint", "ShowPanel/Director"},
      {"show mode", "ShowPanel/Hint", "ShowPanel/Zoom"},   {"show mode", "ShowPanel/Hint", "ShowPanel/Strip"},
  };
  for (const Apart& p : apart) {
    const nlohmann::json& layout = layouts.at(p.screen);
    const nlohmann::json* a = element(layout, p.a);
    const nlohmann::json* b = element(layout, p.b);
    ASSERT_TRUE(a && b) << p.screen << ": " << p.a << " or " << p.b << " is not shown";
    EXPECT_FALSE(Box::of((*a)["shown"]).overlaps(Box::of((*b)["shown"]))) << p.screen << ": " << p.a << " covers " << p.b;
  }

  // The frame-rate readout covers nothing anywhere but what fills the whole screen (backdrops).
  for (const auto& [name, layout] : layouts) {
    const nlohmann::json* fps = element(layout, "Canvas/FPS");
    ASSERT_TRUE(fps) << name;
    const Box readout = Box::of((*fps)["shown"]);
    const float w = layout["screen"][0].get<float>(), h = layout["screen"][1].get<float>();
    for (const auto& e : layout["elements"]) {
      const Box shown = Box::of(e["shown"]);
      if (&e == fps || (shown.x1 - shown.x0 >= w - 1.0f && shown.y1 - shown.y0 >= h - 1.0f)) continue;
      EXPECT_FALSE(readout.overlaps(shown)) << name << ": the frame rate covers " << e["path"].get<std::string>();
    }
  }

  // The header names the kind of the page in view, also after a swipe from one kind to the next
  // (the walk's third swipe starts at the screen's right edge, beside the pages when sideways).
  for (const auto& [screen, header] : std::map<std::string, std::string>{{"single page 1", "SINGLE ITEMS"},
                                                                         {"single page 4", "SINGLE ITEMS"},
                                                                         {"batteries by swipe", "BATTERIES"},
                                                                         {"batteries", "BATTERIES"}}) {
    const nlohmann::json* h = element(layouts.at(screen), "Catalog/Header");
    ASSERT_TRUE(h) << screen;
    EXPECT_EQ((*h)["text"], header) << screen;
  }
  // The line asking for a swipe to see more shows on every catalog page but the last (the
  // batteries), where there is no more.
  for (const auto& [screen, shown] : std::map<std::string, bool>{{"single page 1", true},
                                                                  {"single page 4", true},
                                                                  {"batteries by swipe", false},
                                                                  {"batteries", false}})
    EXPECT_EQ(element(layouts.at(screen), "Catalog/Pages/Hint") != nullptr, shown) << screen;
  // Catalog names and lines are shown whole, not cut to fit.
  for (const auto& [name, layout] : layouts)
    for (const auto& e : layout["elements"])
      if (e["path"].get<std::string>().find("/CatalogButton/") != std::string::npos) {
        EXPECT_FALSE(e.value("cut", false)) << name << ": \"" << e["text"].get<std::string>() << "\" is cut";
      }
  // Each catalog button says what it is under its picture.
  const nlohmann::json* name = element(layouts.at("single page 1"), "Page0/CatalogButton/Name");
  ASSERT_TRUE(name);
  EXPECT_EQ((*name)["text"], "Crackle Rocket");

  // The back key goes one screen back: from a catalog page to the main menu, from an item and
  // show mode to the menu; the house ad keeps it until its close control shows, and only the
  // main menu's back quits (the walk's last step; the run then ends with code 0 before its time).
  EXPECT_TRUE(element(layouts.at("menu after back"), "MainMenu/Single"));
  EXPECT_FALSE(element(layouts.at("menu after back"), "Catalog/Header"));
  EXPECT_TRUE(element(layouts.at("house ad"), "HouseAdCard/Panel"));
  EXPECT_TRUE(element(layouts.at("house ad closable"), "HouseAdCard/Close"));
  EXPECT_TRUE(element(layouts.at("menu at last"), "MainMenu/Single"));
  EXPECT_FALSE(element(layouts.at("menu at last"), "HouseAdCard/Panel"));
  // A preset name cut at the input's limit shows it was cut; a first tap on a plate's delete
  // asks before anything goes.
  const nlohmann::json* typed = element(layouts.at("name typed"), "Save/NameInput/Text");
  ASSERT_TRUE(typed);
  EXPECT_TRUE(endsWith((*typed)["text"].get<std::string>(), "\xE2\x80\xA6")) << (*typed)["text"];
  EXPECT_TRUE(element(layouts.at("presets"), "Plates/Plate/Name"));
  EXPECT_TRUE(element(layouts.at("presets"), "Plates/Plate/Confirm"));
  // The name on a plate, in the widest letters and cut to fit, stays clear of its delete control.
  {
    const nlohmann::json* plateName = element(layouts.at("presets"), "Plates/Plate/Name");
    const nlohmann::json* remove = element(layouts.at("presets"), "Plates/Plate/Delete");
    ASSERT_TRUE(plateName && remove && plateName->contains("textBox"));
    EXPECT_FALSE(Box::of((*plateName)["textBox"]).overlaps(Box::of((*remove)["shown"])))
        << "the name \"" << (*plateName)["text"].get<std::string>() << "\" runs under the delete control";
  }
  // The names under the charge screen's effect pictures are read whole, clear of the colour
  // sliders drawn just below each row.
  for (int i = 0; i < 9; ++i) {
    const nlohmann::json* label = element(layouts.at("charge"), "Main/Zarad/Effect" + std::to_string(i) + "/Name");
    ASSERT_TRUE(label && label->contains("textBox")) << "effect " << i;
    for (const char* slider : {"Main/Zarad/Color1", "Main/Zarad/Color2"}) {
      const nlohmann::json* bar = element(layouts.at("charge"), slider);
      ASSERT_TRUE(bar) << slider;
      EXPECT_FALSE(Box::of((*label)["textBox"]).overlaps(Box::of((*bar)["shown"])))
          << "the name \"" << (*label)["text"].get<std::string>() << "\" runs under " << slider;
    }
  }
  // The strip marks the tile of the item just placed, and that tile alone.
  int marked = 0;
  for (const auto& e : layouts.at("show mode")["elements"])
    if (endsWith(e["path"].get<std::string>(), "Strip/Content/ShowButton/Selected")) ++marked;
  EXPECT_EQ(marked, 1) << "tiles marked as placed";
  EXPECT_FALSE(element(layouts.at("menu at last"), "ShowButton/Selected"));
  // The preset list says when it is empty, and only then.
  const nlohmann::json* empty = element(layouts.at("no presets"), "Save/List/Empty");
  ASSERT_TRUE(empty);
  EXPECT_EQ((*empty)["text"], "No presets yet");
  EXPECT_TRUE(Box::of((*empty)["shown"]).within(Box::of((*element(layouts.at("no presets"), "Save/List"))["shown"]), 0.0f));
  EXPECT_FALSE(element(layouts.at("presets"), "Save/List/Empty"));
  // The consent text and a house card's body are broken into lines by their width on screen:
  // they fill their rectangle's width on every shape, held sideways too, and stay inside it.
  for (const auto& [screen, path] : std::map<std::string, std::string>{{"consent", "ConsentDialog/Panel/Text"},
                                                                       {"house ad", "HouseAdCard/Panel/Body"}}) {
    ASSERT_TRUE(layouts.count(screen)) << "no layout of " << screen;
    const nlohmann::json* e = element(layouts.at(screen), path);
    ASSERT_TRUE(e) << screen << ": " << path << " is not shown";
    const Box rect = Box::of((*e)["rect"]), text = Box::of((*e)["textBox"]);
    EXPECT_GE(text.x1 - text.x0, 0.8f * (rect.x1 - rect.x0)) << screen << ": the lines of " << path << " fill "
                                                              << text.x1 - text.x0 << " of " << rect.x1 - rect.x0;
    EXPECT_TRUE(text.within(rect, 1.0f)) << screen << ": the text of " << path << " runs out of its rectangle";
  }
  // The preset panel's buttons and texts keep clear of its rounded corners: a margin of 2% of its width.
  for (const char* screen : {"no presets", "presets"}) {
    const Box panel = Box::of((*element(layouts.at(screen), "Main/Save/Background"))["shown"]);
    const float margin = 0.02f * (panel.x1 - panel.x0);
    for (const auto& e : layouts.at(screen)["elements"]) {
      const std::string path = e["path"];
      if (path.find("/Main/Save/") == std::string::npos || path.find("/Background") != std::string::npos) continue;
      const Box drawn = Box::of(e.contains("textBox") ? e["textBox"] : e["shown"]);
      EXPECT_TRUE(drawn.within(panel, -margin)) << screen << ": " << path << " reaches the panel's edge";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PhoneShapes, ScreensTest,
                         testing::Values(Shape{"portrait_16_9", 270, 480}, Shape{"portrait_19_5_9", 270, 585},
                                         Shape{"portrait_21_9", 270, 630}, Shape{"landscape_16_9", 480, 270}),
                         [](const testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace fw
