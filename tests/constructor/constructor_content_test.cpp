// The constructor's scene data end to end: the screen template driven by touches through the
// UI event system, and the battery item firing the screen's program.
#include <fstream>

#include "constructor/create.h"
#include "constructor/create_mrt.h"
#include "constructor/crt_mrt_snarad.h"
#include "constructor/plate_list.h"
#include "constructor/zarad_button.h"
#include "constructor/zarad_copy.h"
#include "constructor/zarad_save.h"
#include "content_world.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/screen.h"
#include "platform/input/clipboard.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text_input.h"
#include "platform/ui/ui_event_system.h"

namespace fw::test {
namespace {

class ConstructorContentTest : public testing::Test {
 protected:
  // The services go in before a test instantiates anything. The 1280 x 720 size fixes every finger
  // position used below, and the data folder lies inside the test's own directory.
  ConstructorContentTest() : game("constructor_content") {
    game.world.setService(std::make_shared<Screen>(Screen{1280, 720}));
    game.world.setService(std::make_shared<DataFolder>(game.dir / "data"));
    UiEventSystem::install(game.world);
  }
  // A destructor's body runs before its members are destroyed, so the trace is detached while the
  // world still exists.
  ~ConstructorContentTest() override { game.world.setTrace(nullptr); }

  // Instantiates the template with no parent and runs one step, so the tests see the screen as it
  // stands after its first frame. A missing template throws, which fails the test with a message
  // instead of dereferencing null.
  Create& openScreen() {
    Node* tmpl = game.content.scenes().findTemplate("ConstructorScreen");
    if (!tmpl) throw std::runtime_error("no ConstructorScreen template");
    game.world.instantiateUnder(*tmpl, nullptr);
    game.steps(1);
    return *game.world.findByName("Create")->get<Create>();
  }
  // One finger along a straight path, one frame per point; it lifts at the last point.
  void touchPath(const std::vector<glm::vec2>& points) {
    // The check for the first point comes before the check for the last, so a path of one point
    // would give Began and no Ended. A tap is therefore written as the same point twice.
    for (size_t i = 0; i < points.size(); ++i) {
      Touch t;
      t.fingerId = 0;
      t.position = points[i];
      t.phase = i == 0 ? TouchPhase::Began : i + 1 == points.size() ? TouchPhase::Ended : TouchPhase::Moved;
      game.touch().setTouches({t});
      game.steps(1);
    }
    // One more frame without touches lets the event system see the finger gone before the next
    // path uses finger 0 again.
    game.touch().setTouches({});
    game.steps(1);
  }
  // The screen's centre is (640, 360) px; a charge button r sits in two rows of five.
  static glm::vec2 chargeButton(int r) {
    // Charge 2 is column 2 of the upper row, at (640, 240); charge 7 is the same column of the
    // lower row, at (640, 470).
    return {640.0f - 280.0f + 140.0f * float(r % 5), r < 5 ? 360.0f - 120.0f : 360.0f + 110.0f};
  }

  ContentWorld game;
};

TEST_F(ConstructorContentTest, TheScreenIsCompleteOnItsFirstFrame) {
  ASSERT_TRUE(game.loaded) << game.content.error();
  Create& c = openScreen();
  EXPECT_EQ(c.ZaradsList.size(), 10u);
  EXPECT_EQ(c.EffectButtons.size(), 9u);
  EXPECT_EQ(c.Effects.size(), 9u);
  EXPECT_EQ(c.MrtSprite.size(), 2u);
  EXPECT_EQ(c.Colors.size(), 10u);
  EXPECT_TRUE(c.CSH1 && c.CSH2 && c.SaveText && c.SavePlate && c.SaveScroll && c.ZC && c.HelpScreen);
  EXPECT_EQ(c.ZaradX, 1000);
  for (int r = 0; r < 10; ++r) {
    SCOPED_TRACE(r);
    // Stops the test before the next line would dereference an empty entry; the scoped trace names
    // the index.
    ASSERT_TRUE(c.ZaradsList[size_t(r)]);
    EXPECT_EQ(c.ZaradsList[size_t(r)]->Id, r);
  }
  EXPECT_FALSE(c.Zarad->node().activeSelf());
  EXPECT_FALSE(c.Save->node().activeSelf());
}

TEST_F(ConstructorContentTest, ATapOpensAChargeAndADragCopiesOne) {
  ASSERT_TRUE(game.loaded) << game.content.error();
  Create& c = openScreen();
  // A copy by value, since the drag changes the table in place.
  const ChargeTable before = c.ZaradsArray;
  std::vector<glm::vec2> drag;
  // Eleven points from (640, 240) to (640, 470), 23 pixels apart: one Began, nine Moved and one
  // Ended over the target.
  for (int i = 0; i <= 10; ++i) drag.push_back(glm::mix(chargeButton(2), chargeButton(7), float(i) / 10.0f));
  touchPath(drag);
  for (size_t col = 0; col < 5; ++col) EXPECT_EQ(c.ZaradsArray[7][col], before[2][col]) << col;
  // Column 5 is the start delay, which the target keeps as its own.
  EXPECT_EQ(c.ZaradsArray[7][5], before[7][5]);
  EXPECT_EQ(c.ZaradsArray[2], before[2]);
  EXPECT_FALSE(c.Move);  // a drag is not a tap
  // The ghost is back at its parking place once the drag has ended.
  EXPECT_EQ(c.ZC->RT->anchoredPosition, glm::vec2(-1000.0f, 1000.0f));

  touchPath({chargeButton(3), chargeButton(3)});
  EXPECT_EQ(c.SelectId, 3);
  EXPECT_TRUE(c.Zarad->node().activeSelf());
  // Forty frames are enough for the slide to finish, so Move has dropped and Main rests exactly on
  // its target.
  game.steps(40);
  EXPECT_FALSE(c.Move);
  EXPECT_EQ(c.Main->anchoredPosition, glm::vec2(-1000.0f, 0.0f));
  // The editor's "+" start button, now in the middle of the screen: one step of a tenth.
  touchPath({{640.0f + 170.0f, 360.0f + 128.0f}, {640.0f + 170.0f, 360.0f + 128.0f}});
  EXPECT_EQ(c.ZaradsArray[3][5], before[3][5] + 1);
}

TEST_F(ConstructorContentTest, PlatesStackInListOrderAndCloseUpOnDelete) {
  ASSERT_TRUE(game.loaded) << game.content.error();
  Create& c = openScreen();
  Node& plates = c.SaveScroll->node();
  PlateList& list = *plates.get<PlateList>();
  ASSERT_TRUE(list.EmptyText);
  c.SetSave();
  game.steps(1);
  EXPECT_TRUE(list.EmptyText->activeInHierarchy()) << "an empty list says so";
  for (const char* name : {"one", "two", "three"}) {
    // AddSave takes the plate's name from this field, so the text has to be set before each call.
    c.SaveText->setText(name);
    c.AddSave();
  }
  game.steps(1);
  ASSERT_EQ(plates.childCount(), 3u);
  EXPECT_FALSE(list.EmptyText->activeSelf());
  // The y axis points up, so plates further down the list have smaller values, starting from 0 for
  // the first.
  const auto top = [&](size_t i) { return plates.child(i)->get<UiRect>()->anchoredPosition.y; };
  EXPECT_EQ(top(0), 0.0f);
  EXPECT_LT(top(1), top(0) - 60.0f);  // one plate height apart at least: no overlap
  EXPECT_LT(top(2), top(1) - 60.0f);
  // Remembered before the delete: the third plate must move up into exactly this place.
  const float second = top(1);
  plates.child(1)->get<ZaradSave>()->Delete();
  game.steps(1);
  ASSERT_EQ(plates.childCount(), 2u);
  EXPECT_EQ(plates.child(1)->get<ZaradSave>()->NameText->text, "three");
  EXPECT_EQ(top(1), second);
  EXPECT_GT(c.SaveScroll->sizeDelta.y, 2 * 60.0f);
  while (plates.childCount() > 0) plates.child(0)->get<ZaradSave>()->Delete();
  // The loop above steps no frames, so it can end only because Delete takes the plate out of the
  // child list at once.
  game.steps(1);
  EXPECT_TRUE(list.EmptyText->activeSelf()) << "the last delete brings the empty list's text back";
}

// The "DELETE?" badge sits over the end of the plate's name area; while it asks, the name gives
// way to it and comes back when the question ends, in both orientations.
TEST_F(ConstructorContentTest, ALongNameGivesWayToTheDeleteQuestion) {
  ASSERT_TRUE(game.loaded) << game.content.error();
  for (const Screen& screen : {Screen{960, 540}, Screen{540, 960}}) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    game.world.setService(std::make_shared<Screen>(screen));
    Create& c = openScreen();
    c.SetSave();
    c.SaveText->setText("Finale over the lake at midnight, long version");
    c.AddSave();
    game.steps(90);  // the panel has slid into place
    Node& plates = c.SaveScroll->node();
    ASSERT_GE(plates.childCount(), 1u);
    ZaradSave& plate = *plates.child(plates.childCount() - 1)->get<ZaradSave>();
    ASSERT_TRUE(plate.NameText && plate.ConfirmText);
    const glm::vec2 canvas = canvasSizeOf(plate.node());
    const auto rectOf = [&](UiText& t) { return t.node().get<UiRect>()->canvasRect(canvas); };
    const glm::vec4 name = rectOf(*plate.NameText);
    const glm::vec4 whole = plate.node().get<UiRect>()->canvasRect(canvas);

    plate.AskDelete();
    game.steps(1);
    const glm::vec4 asking = rectOf(*plate.NameText);
    const glm::vec4 badge = rectOf(*plate.ConfirmText);
    EXPECT_LE(asking.z, badge.x) << "the name runs under the badge";
    EXPECT_EQ(asking.x, name.x) << "the name keeps its start";
    EXPECT_GT(asking.z - asking.x, 0.3f * (whole.z - whole.x)) << "too little of the name is left to read";
    EXPECT_EQ(plate.NameText->overflow, TextOverflow::Ellipsis);

    game.steps(int(60 * (plate.ConfirmSeconds + 0.2f)));
    EXPECT_FALSE(plate.asking());
    EXPECT_EQ(rectOf(*plate.NameText), name) << "the whole width comes back";
    game.world.destroy(*game.world.findByName("Create"));
    game.steps(1);
  }
}

// The red "DELETE?" badge looks like the button that confirms, so a tap on it confirms, as a
// second tap on the cross does; the tap does not fall through to the plate, which would load
// that preset over the table on the screen.
TEST_F(ConstructorContentTest, ATapOnTheDeleteQuestionDeletesThePresetAndLoadsNothing) {
  ASSERT_TRUE(game.loaded) << game.content.error();
  Create& c = openScreen();
  c.SetSave();
  c.SaveText->setText("mine");
  c.AddSave();
  game.steps(90);  // the panel has slid into place
  c.ZaradsArray[2][ChargeColumn::kLifeTime] += 3;
  const ChargeTable edited = c.ZaradsArray;
  Node& plates = c.SaveScroll->node();
  ASSERT_EQ(plates.childCount(), 1u);
  ZaradSave& plate = *plates.child(0)->get<ZaradSave>();
  const auto centreOf = [&](const Node& n) {
    for (const UiElement& e : layoutUi(game.world, screenSizeOf(game.world)))
      if (e.node == &n) return (e.screenMin + e.screenMax) * 0.5f;
    ADD_FAILURE() << n.name() << " is not on the screen";
    return glm::vec2(0.0f);
  };
  const glm::vec2 cross = centreOf(*plate.node().findChild("Delete"));
  touchPath({cross, cross});
  ASSERT_TRUE(plate.asking());
  const glm::vec2 badge = centreOf(plate.ConfirmText->node());
  touchPath({badge, badge});
  game.steps(1);
  EXPECT_TRUE(c.SaveZaradsList.empty()) << "the preset is still there";
  EXPECT_EQ(c.ZaradsArray, edited) << "the tap loaded the preset over the table";
}

// The preset panel's message line speaks of the last action only until the panel closes: a fresh
// opening starts without it. A notice given while the panel was closed is read on the next
// opening, and a problem that lasts (presets that cannot be kept) is said on every opening.
TEST_F(ConstructorContentTest, TheMessageLineStartsEmptyOnAFreshOpeningUnlessAProblemLasts) {
  ASSERT_TRUE(game.loaded) << game.content.error();
  game.world.setService(std::make_shared<Clipboard>());
  struct Case {
    const char* name;
    const char* presetFile;  // nullptr: none; "/": a folder in its place; else its bytes
    void (*act)(Create&);    // done with the panel open, says something; nullptr: nothing done
    bool noticeWhileClosed;  // the start says something before the first opening
    bool lasts;              // the line is still there on the second opening
  };
  const Case cases[] = {
      {"copied code", nullptr, [](Create& c) { c.CopyCode(); }, false, false},
      {"refused code", nullptr, [](Create& c) { c.OpenCode("not a code"); }, false, false},
      {"damaged file kept aside", "not a preset list", nullptr, true, false},
      {"file that cannot be read", "/", [](Create& c) { c.CopyCode(); }, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::filesystem::path data = game.dir / "data", file = data / "FireworksSave.dat";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    if (k.presetFile && std::string(k.presetFile) == "/")
      std::filesystem::create_directories(file);
    else if (k.presetFile)
      std::ofstream(file) << k.presetFile;
    Create& c = openScreen();
    const std::string atStart = c.MessageText->text;
    EXPECT_EQ(!atStart.empty(), k.noticeWhileClosed) << atStart;
    c.SetSave();
    game.steps(40);
    EXPECT_EQ(c.MessageText->text, atStart) << "a notice given while closed is shown on the first opening";
    if (k.act) k.act(c);
    const std::string said = c.MessageText->text;
    EXPECT_FALSE(said.empty());
    c.SetMain(1);
    game.steps(40);
    ASSERT_FALSE(c.Save->node().activeSelf());
    c.SetSave();
    game.steps(40);
    if (k.lasts)
      EXPECT_EQ(c.MessageText->text, atStart) << "the lasting problem, not the action after it";
    else
      EXPECT_EQ(c.MessageText->text, "") << "was: " << said;
    Node* root = &c.node();
    while (root->parent()) root = root->parent();
    game.world.destroy(*root);
    game.steps(1);
  }
}

TEST_F(ConstructorContentTest, TheBatteryFiresTheScreensProgram) {
  ASSERT_TRUE(game.loaded) << game.content.error();
  Create& c = openScreen();
  // The program is loaded on the open screen before the battery is placed, so that the battery has
  // it to fire.
  c.LoadPresets(3);
  Node& battery = game.place("CreateMrt");
  CreateMrt& mrt = *battery.get<CreateMrt>();
  game.steps(1);
  battery.get<Pyrotechnics>()->activ = true;
  game.runSeconds(8.0);
  EXPECT_TRUE(mrt.Activ);
  size_t shells = 0, burst = 0;
  for (size_t i = 0; i < battery.childCount(); ++i)
    if (CrtMrtSnarad* s = battery.child(i)->get<CrtMrtSnarad>()) {
      ++shells;
      // A shell counts as burst when its boom flag is down and its burst node stands more than 5
      // units up, so one that went off near the ground is not counted.
      if (!s->boom && s->BoomPartN && s->BoomPartN->node().position().y > 5.0f) ++burst;
    }
  EXPECT_EQ(shells, 10u);
  EXPECT_EQ(burst, 10u);
  // A burst may be heard as either clip, so the two are added up. Launch thumps have a single clip
  // and are counted exactly, one for each of the ten charges.
  EXPECT_GE(game.trace.of("sound", "clip", "bang").size() + game.trace.of("sound", "clip", "far_boom").size(), 10u);
  EXPECT_EQ(game.trace.of("sound", "clip", "launch_thump").size(), 10u);
}

// Every shell's glow and trailing sparks end with its burst, so a fired battery falls quiet:
// nothing left emitting where a star burst, and the scene is then spent.
TEST_F(ConstructorContentTest, AFiredBatteryFallsQuietOnceItsBurstsDie) {
  ASSERT_TRUE(game.loaded) << game.content.error();
  Node& battery = game.place("CreateMrt");
  game.steps(1);
  battery.get<Pyrotechnics>()->activ = true;
  game.runSeconds(20.0);
  // Collects names instead of a count, so a failure prints which emitters are still live.
  std::string live;
  for (const ParticleEmitter* e : game.world.componentsOf<ParticleEmitter>())
    if (!e->node().isTemplate() && e->node().activeInHierarchy() && (e->isPlaying() || e->liveCount() > 0))
      live += e->node().name() + " ";
  EXPECT_EQ(live, "");
}

}  // namespace
}  // namespace fw::test
