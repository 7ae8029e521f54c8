#include <fstream>

#include "constructor/preset_codec.h"
#include "constructor/preset_file.h"
#include "platform/storage/atomic_file.h"
#include "screen_fixture.h"

namespace fw::test {
namespace {

class PresetTest : public ScreenFixture {
 protected:
  PresetTest() : ScreenFixture("presets") {}

  // The presets as the file holds them, read with the codec alone.
  std::vector<PresetRecord> fileRecords() const {
    const auto bytes = readFileBytes(presetPath());
    if (!bytes) return {};
    return decodePresetList(*bytes).value_or(std::vector<PresetRecord>{});
  }
  std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    for (const PresetRecord& r : fileRecords()) names.push_back(r.name.value_or("<null>"));
    return names;
  }
  void writeBytes(const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(dataDir());
    std::ofstream(presetPath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Shuts the screen down and starts a new one on the same folder, as a new run of the app.
  ConstructorScreen& restart() {
    closeScreens();
    return open();
  }
};

TEST_F(PresetTest, NamesAreStoredExactlyAsTypedUnlessBlank) {
  ConstructorScreen& s = open();
  struct Case {
    std::string typed;
    bool stored;
  };
  const Case cases[] = {{"", false}, {"  ", false}, {"\t\n ", false}, {" A ", true}, {"Finale", true}, {"Finale", true}};
  size_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.typed + "'");
    s.save(c.typed);
    if (c.stored) ++expected;
    EXPECT_EQ(s.create->SaveText->text, "");
    ASSERT_EQ(s.create->SaveZaradsList.size(), expected);
    ASSERT_EQ(s.plates().size(), expected);
    if (c.stored) {
      EXPECT_EQ(s.create->SaveZaradsList.back().Name, c.typed);
      EXPECT_EQ(s.plateName(expected - 1), c.typed);
    }
  }
  // Duplicates are separate entries, and the file follows every save.
  EXPECT_EQ(fileNames(), (std::vector<std::string>{" A ", "Finale", "Finale"}));
}

TEST_F(PresetTest, TheListHoldsAHundredAndADeleteMakesRoom) {
  ConstructorScreen& s = open();
  for (int i = 0; i < 100; ++i) s.save("p" + std::to_string(i));
  s.save("one too many");
  EXPECT_EQ(s.create->SaveZaradsList.size(), 100u);
  EXPECT_EQ(s.plates().size(), 100u);
  EXPECT_EQ(s.create->SaveText->text, "");
  EXPECT_EQ(fileRecords().size(), 100u);
  s.plates()[0]->Delete();
  s.save("room again");
  EXPECT_EQ(s.create->SaveZaradsList.size(), 100u);
  EXPECT_EQ(s.create->SaveZaradsList.back().Name, "room again");
  EXPECT_EQ(s.plates().size(), 100u);
  EXPECT_EQ(fileNames().front(), "p1");
  EXPECT_EQ(fileNames().back(), "room again");
}

TEST_F(PresetTest, DeletingThePlateShiftsTheOthersAndTheFile) {
  ConstructorScreen& s = open();
  for (int i = 0; i < 3; ++i) {
    s.create->LoadPresets(i);
    s.save("entry" + std::to_string(i));
  }
  s.create->LoadPresets(3);
  s.plates()[0]->Delete();
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"entry1", "entry2"}));
  game.steps(1);
  ASSERT_EQ(s.plates().size(), 2u);
  EXPECT_EQ(s.plateName(0), "entry1");
  s.plates()[0]->onUiClick({});
  EXPECT_EQ(s.create->ZaradsArray, builtInProgram(1));
  // Loading slides back to the main panel and hides the preset panel when it lands.
  EXPECT_TRUE(s.create->Move);
  EXPECT_EQ(s.create->Active, 1);
  EXPECT_EQ(s.create->TargetPos, glm::vec3(0.0f));
}

TEST_F(PresetTest, TwoDeletesInOneFrameRemoveTheRightEntries) {
  ConstructorScreen& s = open();
  for (const char* n : {"a", "b", "c", "d"}) s.save(n);
  const auto plates = s.plates();
  plates[0]->Delete();
  plates[1]->Delete();  // "b": its index has already moved up to 0
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"c", "d"}));
  s.save("e");
  game.steps(1);
  ASSERT_EQ(s.plates().size(), 3u);
  s.plates()[2]->onUiClick({});
  EXPECT_EQ(s.create->SaveZaradsList[2].Name, "e");
  EXPECT_EQ(s.plateName(2), "e");
}

TEST_F(PresetTest, PresetsAreCopiesOfTheTableNotAliases) {
  ConstructorScreen& s = open();
  s.save("kept");
  const ChargeTable stored = s.create->SaveZaradsList[0].ZaradsArray;
  EXPECT_EQ(stored, builtInProgram(0));
  s.create->SetZarad(3);
  s.create->ChangeStartIn(100);
  EXPECT_EQ(s.create->SaveZaradsList[0].ZaradsArray, stored);
  s.create->Load(0);
  s.create->SetZarad(0);
  s.create->ChangeEffect(2);
  EXPECT_EQ(s.create->ZaradsArray[0][0], 2);
  EXPECT_EQ(s.create->SaveZaradsList[0].ZaradsArray, stored);
}

TEST_F(PresetTest, LoadRedrawsEveryChargeButton) {
  ConstructorScreen& s = open();
  s.create->LoadPresets(2);
  s.save("two");
  s.create->LoadPresets(0);
  EXPECT_EQ(s.buttons[7]->Eff1->picture, s.create->Effects[2]);
  s.create->Load(0);
  for (int r = 0; r < 10; ++r) {
    SCOPED_TRACE(r);
    const ChargeRow& row = builtInProgram(2)[size_t(r)];
    EXPECT_EQ(s.buttons[size_t(r)]->Eff1->picture, s.create->Effects[size_t(row[0])]);
    EXPECT_EQ(s.buttons[size_t(r)]->Eff1->color, s.create->Colors[size_t(row[1])]);
    EXPECT_EQ(s.buttons[size_t(r)]->Eff2->picture, s.create->Effects[size_t(row[2])]);
    EXPECT_EQ(s.buttons[size_t(r)]->Eff2->color, s.create->Colors[size_t(row[3])]);
  }
  // Ids that no preset has are ignored.
  s.create->Load(5);
  s.create->Load(-1);
  s.create->DeleteSave(3);
  EXPECT_EQ(s.create->SaveZaradsList.size(), 1u);
}

TEST_F(PresetTest, ARestartReadsThePresetsBackInOrderAndStartsFromProgramZero) {
  ConstructorScreen& first = open();
  first.create->LoadPresets(3);
  first.save("  spaced  name ");
  first.create->LoadPresets(1);
  first.save("second");
  ConstructorScreen& again = restart();
  EXPECT_EQ(again.create->ZaradsArray, builtInProgram(0));
  ASSERT_EQ(again.create->SaveZaradsList.size(), 2u);
  EXPECT_EQ(again.create->SaveZaradsList[0].Name, "  spaced  name ");
  EXPECT_EQ(again.create->SaveZaradsList[0].ZaradsArray, builtInProgram(3));
  EXPECT_EQ(again.create->SaveZaradsList[1].ZaradsArray, builtInProgram(1));
  ASSERT_EQ(again.plates().size(), 2u);
  EXPECT_EQ(again.plateName(0), "  spaced  name ");
  EXPECT_EQ(again.plateName(1), "second");
  EXPECT_EQ(again.plates()[1]->Create.get(), again.create);
}

TEST_F(PresetTest, NoFileMeansNoPresetsAndTheFirstSaveMakesIt) {
  ConstructorScreen& s = open();
  EXPECT_TRUE(s.create->SaveZaradsList.empty());
  EXPECT_TRUE(s.plates().empty());
  EXPECT_FALSE(std::filesystem::exists(presetPath()));
  s.save("first");
  EXPECT_EQ(fileNames(), std::vector<std::string>{"first"});
}

TEST_F(PresetTest, AFileThatIsNotAPresetListLeavesTheListEmptyAndIsKeptAside) {
  std::vector<PresetRecord> two(2);
  two[0].name = "x";
  two[1].name = "y";
  const std::vector<uint8_t> valid = encodePresetList(two);
  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"truncated to half", std::vector<uint8_t>(valid.begin(), valid.begin() + long(valid.size() / 2))},
      {"missing its last byte", std::vector<uint8_t>(valid.begin(), valid.end() - 1)},
      {"a flipped header", valid},
  };
  cases.back().bytes[0] ^= 0xFF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    closeScreens();
    writeBytes(c.bytes);
    ConstructorScreen& s = open();
    EXPECT_TRUE(s.create->SaveZaradsList.empty());
    EXPECT_TRUE(s.plates().empty());
    std::filesystem::path aside = presetPath();
    aside += ".unreadable";
    EXPECT_EQ(readFileBytes(aside).value_or(std::vector<uint8_t>{1, 2, 3}), c.bytes);
    // The rest of the screen works, and the next save replaces the file with the list in memory.
    s.create->SetZarad(1);
    s.create->ChangeLifeTime(-100);
    EXPECT_EQ(s.create->ZaradsArray[1][4], 10);
    s.save("fresh");
    EXPECT_EQ(fileNames(), std::vector<std::string>{"fresh"});
    std::filesystem::remove(aside);
  }
}

TEST_F(PresetTest, AnInterruptedSaveLeavesThePreviousFileWhole) {
  ConstructorScreen& s = open();
  s.create->LoadPresets(2);
  s.save("safe");
  const auto before = readFileBytes(presetPath());
  ASSERT_TRUE(before);
  size_t written = 0;
  bool abandoned = false;
  s.create->saveProgressHook = [&](size_t bytes) {
    written = bytes;
    abandoned = true;
    return false;  // the app dies after the first chunk
  };
  s.save("lost in the crash");
  EXPECT_TRUE(abandoned);
  EXPECT_GT(written, 0u);
  EXPECT_EQ(readFileBytes(presetPath()), before);
  s.create->saveProgressHook = nullptr;
  ConstructorScreen& again = restart();
  ASSERT_EQ(again.create->SaveZaradsList.size(), 1u);
  EXPECT_EQ(again.create->SaveZaradsList[0].Name, "safe");
  EXPECT_EQ(again.create->SaveZaradsList[0].ZaradsArray, builtInProgram(2));
}

TEST(PresetFileTest, ANullNameFromAnotherWriterReadsAsEmpty) {
  const auto dir = std::filesystem::temp_directory_path() / "fw_preset_null_name";
  std::filesystem::create_directories(dir);
  std::vector<PresetRecord> records(1);
  records[0].table[9][5] = 77;
  ASSERT_TRUE(writeFileAtomic(dir / PresetFile::kFileName, encodePresetList(records)));
  const auto presets = PresetFile(dir / PresetFile::kFileName).read();
  ASSERT_TRUE(presets);
  ASSERT_EQ(presets->size(), 1u);
  EXPECT_EQ((*presets)[0].Name, "");
  EXPECT_EQ((*presets)[0].ZaradsArray[9][5], 77);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fw::test
