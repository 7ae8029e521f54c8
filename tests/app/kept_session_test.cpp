// What the page keeps of the user's doing over a restart it had to make (its graphics lost): the
// screen in view, the show's placed items and the constructor's unsaved table, name and panel
// come back in a fresh main scene, and anything that cannot be read leaves the scene as it starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "app/kept_session.h"
#include "constructor/battery_code.h"
#include "constructor/create.h"
#include "content_world.h"
#include "headless_options.h"
#include "platform/render/graphics_context.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_panel_toggle.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text_input.h"
#include "shell/menu.h"
#include "shell/show.h"

namespace fw {
namespace {

constexpr const char* kConstructorPanel = "Canvas/ConstructorPanel";

struct Scene {
  explicit Scene(const std::string& name) : cw("kept_" + name) {
    EXPECT_TRUE(cw.loaded) << cw.content.error();
    EXPECT_TRUE(cw.content.scenes().loadScene(1)) << cw.content.scenes().error();
    cw.steps(1);
    menu = cw.world.findComponent<Menu>();
    show = cw.world.findPath("Show")->get<Show>();
    create = cw.world.findPath("Canvas/ConstructorPanel/Create")->get<Create>();
  }
  void openConstructor() {
    menu->GoSubMenu(1);
    cw.world.findPath("Canvas/MenuPanel/MrtMenu/Build")->get<UiButton>()->click();
    cw.steps(2);
  }
  bool constructorShown() const { return cw.world.findPath(kConstructorPanel)->activeSelf(); }
  std::string kept() { return keepSession(cw.world); }
  // Restores `text` as the app does: after the scene's first frame, then lets slides end.
  bool restore(const std::string& text) {
    const bool ok = restoreSession(cw.world, text);
    cw.steps(30);
    return ok;
  }

  test::ContentWorld cw;
  Menu* menu = nullptr;
  Show* show = nullptr;
  Create* create = nullptr;
};

TEST(KeptSession, TheShowsItemsAndTheConstructorsUnsavedWorkComeBack) {
  Scene before("before");
  ASSERT_GE(before.show->Pyrotechnics.size(), 3u);
  // A battery edited and not saved, left on the charge panel; then cakes in show mode.
  before.openConstructor();
  before.create->LoadPresets(2);
  before.create->SetZarad(3);
  before.create->ChangeStartIn(7);
  before.create->ChangeMrt(true);
  before.create->SaveText->setText("  Nacht über dem See ");
  before.cw.steps(30);
  const ChargeTable edited = before.create->ZaradsArray;
  ASSERT_NE(edited, builtInProgram(2));
  before.cw.world.findPath(kConstructorPanel)->get<UiPanelToggle>()->Hide();
  before.menu->GoMainMenu(1);
  before.menu->GoShow();
  for (int i : {0, 1, 2}) before.show->InstallPyro(i);
  before.show->DeletePyro(1);  // a free cell between two taken ones
  before.cw.steps(2);

  Scene after("after");
  ASSERT_TRUE(after.restore(before.kept()));
  EXPECT_TRUE(after.menu->ShowPanel->activeSelf());
  EXPECT_EQ(after.show->PyroCount, 2);
  EXPECT_EQ(after.show->placedItem(0), 0);
  EXPECT_EQ(after.show->placedItem(1), -1);
  EXPECT_EQ(after.show->placedItem(2), 2);
  EXPECT_EQ(after.create->ZaradsArray, edited) << "the battery fires the kept table before the screen is opened";
  // Opened again, the constructor is as it was left.
  after.show->EndShow();
  after.menu->GoMenu(true);
  after.openConstructor();
  after.cw.steps(30);
  EXPECT_EQ(after.create->ZaradsArray, edited);
  EXPECT_EQ(after.create->SaveText->text, "  Nacht über dem See ");
  EXPECT_TRUE(after.create->MrtV);
  EXPECT_TRUE(after.create->Zarad->node().activeSelf()) << "the charge panel is open again";
  EXPECT_EQ(after.create->SelectId, 3);
}

// Each screen a user can be on comes back as it was, and keeping it again gives the same.
TEST(KeptSession, EveryScreenComesBack) {
  const struct {
    const char* name;
    std::function<void(Scene&)> go;
    const char* screen;
  } cases[] = {
      {"menu", [](Scene&) {}, "menu"},
      {"catalog", [](Scene& s) { s.menu->GoSubMenu(0); }, "menu"},
      {"item",
       [](Scene& s) {
         s.menu->GoSubMenu(0);
         s.menu->CreatePyro(4);
       },
       "item"},
      {"show",
       [](Scene& s) {
         s.menu->GoShow();
         s.show->InstallPyro(5);
       },
       "show"},
      {"presets",
       [](Scene& s) {
         s.openConstructor();
         s.create->SetSave();
       },
       "constructor"},
      {"constructor table only", [](Scene& s) { s.create->LoadPresets(3); }, "menu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene before(std::string("screen_") + c.name);
    c.go(before);
    before.cw.steps(30);
    const std::string kept = before.kept();
    EXPECT_EQ(nlohmann::json::parse(kept)["screen"], c.screen);
    Scene after(std::string("screen_after_") + c.name);
    ASSERT_TRUE(after.restore(kept));
    EXPECT_EQ(nlohmann::json::parse(after.kept()), nlohmann::json::parse(kept));
  }
  Scene item("item_kept");
  item.menu->CreatePyro(4);
  Scene back("item_back");
  back.restore(item.kept());
  ASSERT_NE(back.menu->PyroObj.get(), nullptr);
  EXPECT_EQ(back.menu->PyroIndex, 4);
  EXPECT_TRUE(back.menu->GamePanel->activeSelf());
}

// What cannot be read, whole or in part, is left out; the rest of the scene starts as always.
TEST(KeptSession, WhatCannotBeReadLeavesTheSceneAsItStarts) {
  const std::string fresh = Scene("fresh").kept();
  const struct {
    const char* text;
    bool readable;
  } cases[] = {
      {"", false},
      {"{\"version\": 1", false},
      {"[1, 2]", false},
      {"{\"version\": 2, \"screen\": \"show\"}", false},
      {"{\"screen\": \"show\"}", false},
      {"{\"version\": 1, \"show\": [\"a\"]}", false},
      {"{\"version\": 1, \"screen\": 3}", false},
      {"{\"version\": 1, \"show\": [-1, 999, -7, 2000000000]}", true},
      {"{\"version\": 1, \"constructor\": {\"table\": [[1, 2]]}}", true},
      {"{\"version\": 1, \"constructor\": {\"table\": \"none\"}}", true},
      {"{\"version\": 1, \"screen\": \"item\", \"item\": 100000}", true},
      {"{\"version\": 1, \"screen\": \"elsewhere\", \"submenu\": 7}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scene s("bad");
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.restore(c.text), c.readable);
    const std::string log = testing::internal::GetCapturedStderr();
    if (!c.readable) {
      EXPECT_NE(log.find("kept from before the restart"), std::string::npos) << log;
    }
    EXPECT_EQ(s.kept(), fresh);
  }
}

// The app puts what was kept back on the main scene's first frames: the constructor, opened,
// holds the kept table and name, which its code then carries.
TEST(KeptSession, TheAppPutsItBackAtItsStart) {
  const std::filesystem::path dir = test::tempPath("kept_app");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "copy.json")
      << R"([{"at": 2.5, "do": "call", "path": "Canvas/ConstructorPanel/Create", "component": "Create", "method": "CopyCode"}])";
  ChargeTable table = builtInProgram(1);
  table[4] = {3, 7, 8, 2, 25, 120};
  nlohmann::json kept = {{"version", 1}, {"screen", "constructor"}, {"submenu", 1}};
  kept["constructor"] = {{"table", table}, {"typed", "Halb fertig"}, {"panel", "presets"}};
  Options o = test::headlessOptions(dir, 64, 96, 3);
  o.seconds = 3;
  o.noAds = true;
  o.scriptFile = (dir / "copy.json").string();
  o.keptSession = kept.dump();
  testing::internal::CaptureStderr();
  EXPECT_EQ(runApplication(o), 0);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("battery code: " + encodeBatteryCode({"Halb fertig", table})), std::string::npos)
      << messages;
  std::filesystem::remove_all(dir);
}

// A page hidden while it is still starting (the main scene loading, what it was given not yet
// back) keeps what it was given, not the empty scene it has so far; once that is back, the
// scene's own state, which still holds it.
TEST(KeptSession, UntilItIsBackTheAppKeepsWhatItWasGiven) {
  const std::filesystem::path dir = test::freshTempFolder("kept_starting");
  const nlohmann::json cells = {3, -1, 0, -1, -1, -1, -1, -1, 5};
  const nlohmann::json given = {{"version", 1}, {"screen", "show"}, {"submenu", -1}, {"show", cells}};
  std::ofstream(dir / "menu.json") << "[]";  // the menu, not the night show
  Options o = test::headlessOptions(dir, 64, 96, 3);
  o.noAds = true;
  o.scriptFile = (dir / "menu.json").string();
  o.seconds = 5;
  o.keptSession = given.dump();
  Application app(o, true);
  ASSERT_FALSE(app.start().has_value());
  EXPECT_EQ(app.keepSession(), o.keptSession) << "before the first frame";
  std::string error;
  ASSERT_FALSE(app.attach(createGraphicsContext(app.contextOptions(ContextKind::Headless), &error)).has_value())
      << error;
  bool back = false;
  for (int frame = 0; frame < 240 && !back; ++frame) {
    ASSERT_FALSE(app.frame(1.0 / 60.0).has_value());
    const nlohmann::json kept = nlohmann::json::parse(app.keepSession());
    ASSERT_EQ(kept.value("show", nlohmann::json()), cells) << "frame " << frame;
    back = kept.dump() != given.dump();
  }
  EXPECT_TRUE(back) << "the show was never put back";
  app.finish();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fw
