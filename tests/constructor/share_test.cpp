// Sharing a battery: the constructor's copy and paste of battery codes, and a code handed to
// the screen before it is up (a shared link).
#include "constructor/battery_code.h"
#include "platform/input/clipboard.h"
#include "platform/storage/atomic_file.h"
#include "screen_fixture.h"

namespace fw::test {
namespace {

// Drives the constructor screen through copying, pasting and opening codes, then checks the charge
// table, name field, message, saved presets and preset file. The fixture registers one Clipboard
// as a world service and keeps its own pointer to it, so a test can read what a copy wrote or
// plant the text that a paste will find. Batteries are compared after decoding, not as code text.
// The clipboard belongs to the fixture and not to a screen, so a code survives closeScreens and
// reaches the next screen.
class ShareTest : public ScreenFixture {
 protected:
  ShareTest() : ScreenFixture("share") { game.world.setService(clipboard); }

  // The table with one charge edited, so that it is no built-in program.
  static ChargeTable edited() {
    ChargeTable t = builtInProgram(2);
    // The 3 and the 2 in this row are what the paste test looks for on button 4, as Effects[3] and
    // Colors[2].
    t[4] = {3, 7, 8, 2, 25, 123};
    return t;
  }

  // Initialised before the constructor body runs, so setService there receives a live object.
  std::shared_ptr<Clipboard> clipboard = std::make_shared<Clipboard>();
};

TEST_F(ShareTest, ACopiedBatteryPastesIntoAnotherRunUnderItsName) {
  ConstructorScreen& s = open();
  s.create->ZaradsArray = edited();
  s.create->SaveText->setText("Golden night");
  s.create->CopyCode();
  EXPECT_EQ(s.message(), "Battery code copied. Paste it anywhere to share this battery.");
  const DecodedBatteryCode copied = decodeBatteryCode(clipboard->text());
  ASSERT_TRUE(copied.battery) << clipboard->text();
  EXPECT_EQ(*copied.battery, (SharedBattery{"Golden night", edited()}));
  EXPECT_EQ(s.create->SaveText->text, "Golden night");
  EXPECT_FALSE(std::filesystem::exists(presetPath()));  // copying stores nothing

  closeScreens();
  ConstructorScreen& other = open();
  // Starting from program 0 proves that the edited table below can only have come from the paste.
  ASSERT_EQ(other.create->ZaradsArray, builtInProgram(0));
  other.create->PasteCode();
  EXPECT_EQ(other.create->ZaradsArray, edited());
  // The button pictures must follow the pasted table too, or the screen would show the old
  // charges.
  EXPECT_EQ(other.buttons[4]->Eff1->picture, other.create->Effects[3]);
  EXPECT_EQ(other.buttons[4]->Eff2->color, other.create->Colors[2]);
  EXPECT_EQ(other.create->SaveText->text, "Golden night");
  EXPECT_EQ(other.message(), "Loaded the shared battery \"Golden night\".\nTap SAVE to keep it.");
  EXPECT_TRUE(other.create->SaveZaradsList.empty());
  EXPECT_FALSE(std::filesystem::exists(presetPath()));
  // One tap keeps it as a preset.
  other.create->AddSave();
  ASSERT_EQ(other.create->SaveZaradsList.size(), 1u);
  EXPECT_EQ(other.create->SaveZaradsList[0].Name, "Golden night");
  EXPECT_EQ(other.create->SaveZaradsList[0].ZaradsArray, edited());
}

TEST_F(ShareTest, AnUnnamedCopyTakesTheNameOfThePresetItCameFrom) {
  ConstructorScreen& s = open();
  s.create->LoadPresets(1);
  s.save("Mine");
  s.create->LoadPresets(3);
  s.create->Load(0);
  struct Step {
    std::function<void()> before;
    const char* name;
  };
  // The steps share one screen, so each starts from what the last one left. The final step must
  // clear "Typed" first, or that name would go into the code instead of the empty one expected for
  // a built-in program.
  const Step steps[] = {
      {[] {}, "Mine"},
      {[&] { s.create->SaveText->setText("\u00A0 "); }, "Mine"},  // a blank name is no name
      {[&] { s.create->SaveText->setText("Typed"); }, "Typed"},
      {[&] {
         s.create->SaveText->setText("");
         s.create->LoadPresets(2);
       },
       ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.before();
    s.create->CopyCode();
    const DecodedBatteryCode d = decodeBatteryCode(clipboard->text());
    ASSERT_TRUE(d.battery);
    EXPECT_EQ(d.battery->name, step.name);
    EXPECT_EQ(d.battery->table, s.create->ZaradsArray);
  }
}

TEST_F(ShareTest, ABadCodeChangesNothingAndSaysWhy) {
  ConstructorScreen& s = open();
  s.save("kept");
  s.create->ZaradsArray = edited();
  s.create->SaveText->setText("typing");
  // Comparing the file's bytes after each paste catches a rewrite that leaves the number of
  // presets unchanged.
  const auto file = readFileBytes(presetPath());
  std::string typo = encodeBatteryCode({"x", builtInProgram(1)});
  // Q becomes R and anything else becomes Q, so the character differs whatever the encoder put
  // there.
  typo[12] = typo[12] == 'Q' ? 'R' : 'Q';
  const std::pair<std::string, BatteryCodeError> cases[] = {
      {"", BatteryCodeError::Empty},
      {"see you at the show", BatteryCodeError::NotACode},
      {typo, BatteryCodeError::Damaged},
      {"FWB7.AAAA", BatteryCodeError::NewerVersion},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    clipboard->setText(text);
    s.create->PasteCode();
    EXPECT_EQ(s.message(), batteryCodeMessage(error));
    EXPECT_EQ(s.create->ZaradsArray, edited());
    EXPECT_EQ(s.create->SaveText->text, "typing");
    EXPECT_EQ(s.create->SaveZaradsList.size(), 1u);
    EXPECT_EQ(s.plates().size(), 1u);
    EXPECT_EQ(readFileBytes(presetPath()), file);
  }
}

TEST_F(ShareTest, ACodeGivenBeforeTheScreenIsUpOpensOnThePresetPanel) {
  const std::string good = encodeBatteryCode({"From a link", edited()});
  // The second case keeps only the first 50 characters, like a link cut short, and must be
  // reported as damaged.
  const std::pair<std::string, std::string> cases[] = {
      {good, "Loaded the shared battery \"From a link\".\nTap SAVE to keep it."},
      {good.substr(0, 50), batteryCodeMessage(BatteryCodeError::Damaged)},
  };
  for (const auto& [code, message] : cases) {
    SCOPED_TRACE(code);
    closeScreens();
    // Built directly so that OpenCode runs before the first step; the code has to wait until that
    // step to take effect.
    screens.push_back(std::make_unique<ConstructorScreen>(game));
    ConstructorScreen& s = *screens.back();
    s.create->OpenCode(code);
    EXPECT_EQ(s.create->ZaradsArray, builtInProgram(0));  // nothing before the first frame
    game.steps(1);
    EXPECT_EQ(s.message(), message);
    EXPECT_EQ(s.create->ZaradsArray, code == good ? edited() : builtInProgram(0));
    // The preset panel slides in, where the answer and the name to save under are.
    EXPECT_TRUE(s.create->Save->node().activeSelf());
    EXPECT_TRUE(s.create->Move);
    EXPECT_EQ(s.create->TargetPos.x, float(s.create->ZaradX));
    game.steps(40);
    // An exact comparison: within 40 steps the panel must land on its target, not just come near
    // it.
    EXPECT_EQ(s.create->Main->anchoredPosition.x, float(s.create->ZaradX));
  }
}

TEST_F(ShareTest, WithoutAClipboardCopyingSaysSo) {
  // Only the world loses the clipboard. Pasting then gives the same answer as an empty one.
  game.world.setService<Clipboard>(nullptr);
  ConstructorScreen& s = open();
  s.create->CopyCode();
  EXPECT_EQ(s.message(), "Could not copy the battery code: there is no clipboard here.");
  s.create->PasteCode();
  EXPECT_EQ(s.message(), batteryCodeMessage(BatteryCodeError::Empty));
  EXPECT_EQ(s.create->ZaradsArray, builtInProgram(0));
}

}  // namespace
}  // namespace fw::test
