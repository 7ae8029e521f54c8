/*
 * Drives the constructor screen's preset list through saves, loads, deletes and restarts, and
 * compares the list in memory, the plates on the panel and the file on disk. The file is read back
 * with the codec alone, so a mistake in the screen's own reading cannot hide one in its writing.
 * Failures come from hooks on the screen's save, from real file system states such as a folder or
 * a pipe in the file's place, and from results handed to finishLaterWrite. A screen picks up its
 * presets when it opens, so loops that prepare the folder anew for each case close the open
 * screens first.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "constructor/preset_codec.h"
#include "constructor/preset_file.h"
#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/later_writes.h"
#include "screen_fixture.h"
#include "temp_folder.h"

namespace fw::test {
namespace {

class PresetTest : public ScreenFixture {
 protected:
  PresetTest() : ScreenFixture("presets") {}

  // The presets as the file holds them, read with the codec alone.
  std::vector<PresetRecord> fileRecords() const {
    const auto bytes = readFileBytes(presetPath());
    // A missing file and one that does not decode both come back as no records, so a test that
    // must tell them apart checks the path or the bytes itself.
    if (!bytes) return {};
    return decodePresetList(*bytes).value_or(std::vector<PresetRecord>{});
  }
  std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    // The marker keeps a null name distinct from an empty one.
    for (const PresetRecord& r : fileRecords()) names.push_back(r.name.value_or("<null>"));
    return names;
  }
  void writeBytes(const std::vector<uint8_t>& bytes) {
    // An output stream does not create missing parent folders.
    std::filesystem::create_directories(dataDir());
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // screen can read the file.
    std::ofstream(presetPath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Shuts the screen down and starts a new one on the same folder, as a new run of the app.
  ConstructorScreen& restart() {
    // Closing comes first so that the new screen gets its state from the folder alone. Callers go
    // on with the returned reference and leave the old one.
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
  // A name is blank when it holds nothing but spaces, control whitespace or zero-width marks, in
  // Unicode as well as ASCII. One visible letter is enough to store it, with the spaces around it
  // untouched.
  const Case cases[] = {{"", false},
                        {"  ", false},
                        {"\t\n ", false},
                        {"\u00A0", false},              // no-break space
                        {"\u3000\u3000", false},        // ideographic space
                        {" \u2003\u2009\u202F ", false},  // em, thin and narrow no-break space
                        {"\u200B\uFEFF", false},        // zero-width marks
                        {" A ", true},
                        {"\u00A0B\u3000", true},
                        {"Finale", true},
                        {"Finale", true}};
  size_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.typed + "'");
    s.save(c.typed);
    // A refused name leaves the count as it was, so the size checks below also prove that nothing
    // was added; the table ends at 4.
    if (c.stored) ++expected;
    // The field is emptied for a refused blank name too, unlike after a failed write, which keeps
    // the text for another try.
    EXPECT_EQ(s.create->SaveText->text, "");
    ASSERT_EQ(s.create->SaveZaradsList.size(), expected);
    ASSERT_EQ(s.plates().size(), expected);
    if (c.stored) {
      EXPECT_EQ(s.create->SaveZaradsList.back().Name, c.typed);
      EXPECT_EQ(s.plateName(expected - 1), c.typed);
    }
  }
  // Duplicates are separate entries, and the file follows every save.
  EXPECT_EQ(fileNames(), (std::vector<std::string>{" A ", "\u00A0B\u3000", "Finale", "Finale"}));
}

TEST_F(PresetTest, TheListHoldsAHundredAndADeleteMakesRoom) {
  ConstructorScreen& s = open();
  for (int i = 0; i < 100; ++i) s.save("p" + std::to_string(i));
  s.save("one too many");
  EXPECT_EQ(s.create->SaveZaradsList.size(), 100u);
  EXPECT_EQ(s.plates().size(), 100u);
  EXPECT_EQ(s.create->SaveText->text, "");
  EXPECT_EQ(fileRecords().size(), 100u);
  // Removing p0 leaves 99 entries, so one more fits. It goes to the end, and the file then runs
  // from p1 to "room again".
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
    // Entry i holds program i, so the table that a click brings up tells which entry was loaded.
    s.create->LoadPresets(i);
    s.save("entry" + std::to_string(i));
  }
  // Program 3 belongs to none of the entries, so the table can match program 1 later only if the
  // click loaded it.
  s.create->LoadPresets(3);
  s.plates()[0]->Delete();
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"entry1", "entry2"}));
  game.steps(1);
  ASSERT_EQ(s.plates().size(), 2u);
  EXPECT_EQ(s.plateName(0), "entry1");
  // Plate 0 is now entry1 with program 1. Had the plate kept its old index 1, it would load entry2
  // and show program 2.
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
  // Taken once, before either delete, so plates[1] still means "b" after "a" has gone.
  const auto plates = s.plates();
  plates[0]->Delete();
  plates[1]->Delete();  // "b": its index has already moved up to 0
  // With a stale index of 1, the second delete would have taken "c" out of b, c, d and left b and
  // d.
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
  // A copy by value, so it cannot change along with the entry it is compared with.
  const ChargeTable stored = s.create->SaveZaradsList[0].ZaradsArray;
  EXPECT_EQ(stored, builtInProgram(0));
  s.create->SetZarad(3);
  // Edits the table on the screen after the save; a preset that shared it would change too.
  s.create->ChangeStartIn(100);
  EXPECT_EQ(s.create->SaveZaradsList[0].ZaradsArray, stored);
  // The other direction: after a load, edits on the screen must not reach back into the preset it
  // came from.
  s.create->Load(0);
  s.create->SetZarad(0);
  s.create->ChangeEffect(2);
  // Shows that the edit did take effect; without it the unchanged preset below would prove
  // nothing.
  EXPECT_EQ(s.create->ZaradsArray[0][0], 2);
  EXPECT_EQ(s.create->SaveZaradsList[0].ZaradsArray, stored);
}

TEST_F(PresetTest, LoadRedrawsEveryChargeButton) {
  ConstructorScreen& s = open();
  s.create->LoadPresets(2);
  s.save("two");
  s.create->LoadPresets(0);
  // The buttons have left program 2 before the load, so the loop below sees what Load draws and
  // not what was still there.
  EXPECT_EQ(s.buttons[7]->Eff1->picture, s.create->Effects[2]);
  s.create->Load(0);
  for (int r = 0; r < 10; ++r) {
    SCOPED_TRACE(r);
    const ChargeRow& row = builtInProgram(2)[size_t(r)];
    // Columns 0 and 2 of a row are indexes into Effects, columns 1 and 3 into Colors.
    EXPECT_EQ(s.buttons[size_t(r)]->Eff1->picture, s.create->Effects[size_t(row[0])]);
    EXPECT_EQ(s.buttons[size_t(r)]->Eff1->color, s.create->Colors[size_t(row[1])]);
    EXPECT_EQ(s.buttons[size_t(r)]->Eff2->picture, s.create->Effects[size_t(row[2])]);
    EXPECT_EQ(s.buttons[size_t(r)]->Eff2->color, s.create->Colors[size_t(row[3])]);
  }
  // Ids that no preset has are ignored.
  s.create->Load(5);
  // Below zero as well as past the end: with one preset stored, 0 is the only id in range.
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
  // The first run ended on program 1, so a screen that resumed its last table would fail here.
  EXPECT_EQ(again.create->ZaradsArray, builtInProgram(0));
  ASSERT_EQ(again.create->SaveZaradsList.size(), 2u);
  EXPECT_EQ(again.create->SaveZaradsList[0].Name, "  spaced  name ");
  EXPECT_EQ(again.create->SaveZaradsList[0].ZaradsArray, builtInProgram(3));
  EXPECT_EQ(again.create->SaveZaradsList[1].ZaradsArray, builtInProgram(1));
  ASSERT_EQ(again.plates().size(), 2u);
  EXPECT_EQ(again.plateName(0), "  spaced  name ");
  EXPECT_EQ(again.plateName(1), "second");
  // A plate rebuilt from the file must be linked to the new screen, not to the one that was
  // closed.
  EXPECT_EQ(again.plates()[1]->Create.get(), again.create);
}

TEST_F(PresetTest, NoFileMeansNoPresetsAndTheFirstSaveMakesIt) {
  ConstructorScreen& s = open();
  EXPECT_TRUE(s.create->SaveZaradsList.empty());
  EXPECT_TRUE(s.plates().empty());
  // Opening the screen must not create the file; only a save does.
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
  // Inverting all eight bits is sure to change the byte, whatever its value.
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
    // The fallback bytes match none of the cases. An empty fallback would let the "empty" case
    // pass with no copy made at all.
    EXPECT_EQ(readFileBytes(aside).value_or(std::vector<uint8_t>{1, 2, 3}), c.bytes);
    // The rest of the screen works, and the next save replaces the file with the list in memory.
    s.create->SetZarad(1);
    s.create->ChangeLifeTime(-100);
    // A change of -100 stops at the lower limit of 10 and does not go negative.
    EXPECT_EQ(s.create->ZaradsArray[1][4], 10);
    s.save("fresh");
    EXPECT_EQ(fileNames(), std::vector<std::string>{"fresh"});
    // A copy left here would send the next case's bytes to a numbered name, and the check above
    // would read the old ones.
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
  s.create->saveHooks.progress = [&](size_t bytes) {
    written = bytes;
    abandoned = true;
    return false;  // the app dies after the first chunk
  };
  s.save("lost in the crash");
  // Proves that the hook ran; if it had not, the unchanged file would say nothing about
  // interrupted writes.
  EXPECT_TRUE(abandoned);
  EXPECT_GT(written, 0u);
  EXPECT_EQ(readFileBytes(presetPath()), before);
  // The hook refers to this test's locals and would stop every later write, so it comes off before
  // the restart.
  s.create->saveHooks = {};
  ConstructorScreen& again = restart();
  ASSERT_EQ(again.create->SaveZaradsList.size(), 1u);
  EXPECT_EQ(again.create->SaveZaradsList[0].Name, "safe");
  EXPECT_EQ(again.create->SaveZaradsList[0].ZaradsArray, builtInProgram(2));
}

TEST_F(PresetTest, AFailedWriteAtAnyStepChangesNeitherTheListNorThePlatesNorTheFile) {
  struct Case {
    AtomicWriteStep step;
    int code;
  };
  // Each step fails with its own errno, so the text in the message has to come from the failure
  // itself and cannot be a fixed phrase.
  const Case cases[] = {{AtomicWriteStep::Create, EROFS},
                        {AtomicWriteStep::Write, ENOSPC},
                        {AtomicWriteStep::Flush, EIO},
                        {AtomicWriteStep::Close, EDQUOT},
                        {AtomicWriteStep::Replace, EACCES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.code));
    closeScreens();
    std::filesystem::remove_all(dataDir());
    // A save does not make a missing folder, so the data folder is set up again after the wipe.
    useDataFolder();
    ConstructorScreen& s = open();
    s.save("kept");
    const auto before = readFileBytes(presetPath());
    ASSERT_TRUE(before);
    // Zero lets a step pass and any other value fails it with that errno. The hook goes in after
    // "kept" is stored, so that there is a list, a plate and a file to protect.
    s.create->saveHooks.fault = [&](AtomicWriteStep step) { return step == c.step ? c.code : 0; };
    const std::string reason = std::strerror(c.code);

    std::vector<std::string> logged;
    const LogSink previous = setLogSink([&](LogLevel, const std::string& m) { logged.push_back(m); });
    s.save("not kept");
    // The sink writes into a local vector, so the old one goes back before the first ASSERT, which
    // could leave the function early.
    setLogSink(previous);
    ASSERT_EQ(logged.size(), 1u);
    // The log names the full path, while the message on the screen gives only the reason.
    EXPECT_NE(logged[0].find(presetPath().string()), std::string::npos) << logged[0];
    EXPECT_EQ(s.message(), "Could not save the preset: " + reason + ".");
    EXPECT_EQ(s.create->SaveText->text, "not kept");  // typed once, tried again later
    ASSERT_EQ(s.create->SaveZaradsList.size(), 1u);
    EXPECT_EQ(s.plates().size(), 1u);
    EXPECT_EQ(readFileBytes(presetPath()), before);

    // A delete has to write the shortened list, so the same fault hits it, and the plate must stay
    // until that write succeeds.
    s.plates()[0]->Delete();
    game.steps(1);
    EXPECT_EQ(s.message(), "Could not delete the preset: " + reason + ".");
    EXPECT_EQ(s.create->SaveZaradsList.size(), 1u);
    ASSERT_EQ(s.plates().size(), 1u);
    EXPECT_EQ(s.plateName(0), "kept");
    EXPECT_EQ(readFileBytes(presetPath()), before);
    // Whichever step failed, the temporary file beside the preset file is cleaned up.
    EXPECT_FALSE(std::filesystem::exists(presetPath().string() + ".tmp"));

    // Once the disk works again, the same taps succeed and the message goes.
    s.create->saveHooks = {};
    // Called directly, without typing, because the field still holds "not kept".
    s.create->AddSave();
    EXPECT_EQ(s.message(), "");
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"kept", "not kept"}));
    s.plates()[0]->Delete();
    EXPECT_EQ(fileNames(), std::vector<std::string>{"not kept"});
  }
}

TEST_F(PresetTest, SavingIntoAFolderThatIsGoneSaysSo) {
  ConstructorScreen& s = open();
  // Removed after the screen has opened, so the save is the first to meet the missing folder.
  std::filesystem::remove_all(dataDir());
  s.save("nowhere");
  EXPECT_EQ(s.message(), "Could not save the preset: " + std::string(std::strerror(ENOENT)) + ".");
  EXPECT_TRUE(s.create->SaveZaradsList.empty());
  EXPECT_TRUE(s.plates().empty());
}

// A save the storage refuses after it seemed done (the browser's storage is full) is not left
// looking saved: the screen says so, the presets stay in memory, and once a later save is
// stored it says that too.
TEST_F(PresetTest, ASaveTheStorageRefusesLaterIsToldAndTheNextOneTriesAgain) {
  ConstructorScreen& s = open();
  s.save("kept");
  ASSERT_EQ(s.message(), "");
  // The second part is what the message shows in brackets; the log gets the whole of text().
  const FileError quota{"cannot save to the browser's storage", "QuotaExceededError"};
  std::vector<std::string> logged;
  LogSink previous = setLogSink([&](LogLevel, const std::string& m) { logged.push_back(m); });
  // Stands in for the storage reporting its result after the save has returned. A frame is run
  // before the message is read.
  finishLaterWrite(&quota);
  game.steps(1);
  setLogSink(std::move(previous));
  EXPECT_EQ(s.message(),
            "The browser did not keep the presets (QuotaExceededError).\n"
            "They last until the page closes; the next save tries again.");
  EXPECT_EQ(logged, std::vector<std::string>{quota.text()});
  EXPECT_EQ(s.plateName(0), "kept");
  s.save("again");
  finishLaterWrite(nullptr);
  game.steps(1);
  EXPECT_EQ(s.message(), "The presets are stored in the browser again.");
  EXPECT_EQ(fileNames(), (std::vector<std::string>{"kept", "again"}));
  // A second success in a row is no news: only the first one after a refusal changes the message.
  finishLaterWrite(nullptr);
  game.steps(1);
  EXPECT_EQ(s.message(), "The presets are stored in the browser again.") << "said once, not cleared by itself";
}

// A refusal no later save can mend (another tab of the page stored its presets since) does not
// promise that the next save tries again: it says what does help.
TEST_F(PresetTest, ASaveRefusedUntilAReloadSaysToReload) {
  ConstructorScreen& s = open();
  s.save("kept");
  const FileError stale{"cannot save to the browser's storage", "another tab saved since"};
  // The true marks a refusal that lasts until the page is reloaded, which changes the advice at
  // the end of the message.
  finishLaterWrite(&stale, true);
  game.steps(1);
  EXPECT_EQ(s.message(),
            "The browser did not keep the presets (another tab saved since).\n"
            "They last until the page closes; reload the page to save again.");
  EXPECT_EQ(s.plateName(0), "kept");
  finishLaterWrite(nullptr);
  game.steps(1);
  EXPECT_EQ(s.message(), "The presets are stored in the browser again.");
  EXPECT_FALSE(laterWriteStatus().untilReload) << "a store that went through clears it";
}

// Something is there that cannot be read: it is never replaced, saving says why, and once it
// reads again its presets come back and the save goes through.
TEST_F(PresetTest, AFileThatCannotBeReadIsNeverReplaced) {
  struct Case {
    const char* what;
    std::function<void()> block;    // puts the unreadable thing where the file is
    std::function<void()> unblock;  // makes the file readable again
    int code;
  };
  // Encoded with a known program, so that the presets that come back can be told from a fresh
  // list.
  const std::vector<uint8_t> stored = encodePresetList({{"mine", builtInProgram(3)}});
  std::vector<Case> cases = {
      {"a folder", [&] { std::filesystem::create_directories(presetPath() / "inside"); },
       [&] {
         // The folder has to go before a file can take its name, and it is not empty, so a plain
         // remove would fail.
         std::filesystem::remove_all(presetPath());
         writeBytes(stored);
       },
       EISDIR},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(presetPath().c_str(), 0600), 0); },
       [&] {
         // Opening the pipe itself for writing would wait for a reader, so it is removed first.
         std::filesystem::remove(presetPath());
         writeBytes(stored);
       },
       EINVAL},
  };
  if (::geteuid() != 0) {  // permissions bind everyone but root
    cases.push_back({"no read permission",
                     [&] {
                       // The list is written before access is taken away, so the matching unblock
                       // only has to restore the permissions.
                       writeBytes(stored);
                       std::filesystem::permissions(presetPath(), std::filesystem::perms::none);
                     },
                     [&] { std::filesystem::permissions(presetPath(), std::filesystem::perms::owner_all); },
                     EACCES});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    closeScreens();
    std::filesystem::remove_all(dataDir());
    std::filesystem::create_directories(dataDir());
    c.block();
    // Looks at the entry without opening it, so it works for the pipe and the locked file too. The
    // same query after the failed save shows that nothing took its place.
    const auto kind = std::filesystem::symlink_status(presetPath()).type();
    ConstructorScreen& s = open();
    const std::string reason = std::strerror(c.code);
    EXPECT_TRUE(s.create->SaveZaradsList.empty());
    EXPECT_EQ(s.message(), "The preset file cannot be read (" + reason + ").\nPresets are not saved until it can be read.");
    s.save("new");
    EXPECT_EQ(s.message(), "Could not save the preset:\nthe preset file cannot be read (" + reason + ").");
    EXPECT_TRUE(s.create->SaveZaradsList.empty());
    EXPECT_TRUE(s.plates().empty());
    EXPECT_EQ(std::filesystem::symlink_status(presetPath()).type(), kind);
    // Only a file that was read and found damaged is kept aside; one that cannot be read stays
    // where it is.
    EXPECT_FALSE(std::filesystem::exists(presetPath().string() + ".unreadable"));

    c.unblock();
    s.create->AddSave();  // the name is still typed
    EXPECT_EQ(s.message(), "");
    // The save reads the file again before adding, so "mine" comes first and is not overwritten by
    // a list holding only "new".
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"mine", "new"}));
    ASSERT_EQ(s.plates().size(), 2u);
    EXPECT_EQ(s.plateName(0), "mine");
    EXPECT_EQ(s.create->SaveZaradsList[0].ZaradsArray, builtInProgram(3));
  }
}

TEST_F(PresetTest, EveryDamagedFileIsKeptAsideOnce) {
  const std::vector<uint8_t> first = {'f', 'i', 'r', 's', 't'};
  const std::vector<uint8_t> second = {'s', 'e', 'c', 'o', 'n', 'd'};
  const auto aside = [&](const std::string& suffix) { return readFileBytes(presetPath().string() + suffix); };
  writeBytes(first);
  ConstructorScreen& s = open();
  EXPECT_EQ(s.message(), "The preset file was damaged and is kept as\nFireworksSave.dat.unreadable. New presets start afresh.");
  EXPECT_EQ(aside(".unreadable"), first);
  s.save("fresh");
  EXPECT_EQ(s.message(), "");
  // Another damaged file later, started twice before anything is saved: one more copy.
  writeBytes(second);
  // This start makes the second copy. The next one finds the same bytes already kept, names that
  // copy in its message and makes no third.
  restart();
  ConstructorScreen& again = restart();
  EXPECT_EQ(again.message(), "The preset file was damaged and is kept as\nFireworksSave.dat.unreadable-2. New presets start afresh.");
  EXPECT_EQ(aside(".unreadable"), first);
  EXPECT_EQ(aside(".unreadable-2"), second);
  EXPECT_FALSE(std::filesystem::exists(presetPath().string() + ".unreadable-3"));
  again.save("fresh again");
  EXPECT_EQ(fileNames(), std::vector<std::string>{"fresh again"});
}

TEST_F(PresetTest, ALinkedPresetFileIsWrittenThroughItsLink) {
  const std::filesystem::path elsewhere = game.dir / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  // The dangling case writes no file first, so nothing else here would create the folder that the
  // link goes into.
  std::filesystem::create_directories(dataDir());
  for (const bool dangling : {true, false}) {
    SCOPED_TRACE(dangling ? "link to no file yet" : "link to a preset list");
    closeScreens();
    // Removes the link and not what it points to, so the target needs a remove of its own.
    std::filesystem::remove(presetPath());
    std::filesystem::remove(elsewhere / "presets.dat");
    if (!dangling) writeBytes(encodePresetList({{"linked", builtInProgram(1)}}));
    // The list is written under the preset's own name and then moved away, which frees that name
    // for the link.
    if (!dangling) std::filesystem::rename(presetPath(), elsewhere / "presets.dat");
    // A relative target is resolved from the folder holding the link, so the data folder and
    // "elsewhere" must be siblings.
    std::filesystem::create_symlink("../elsewhere/presets.dat", presetPath());
    ConstructorScreen& s = open();
    s.save("added");
    // Renaming a finished temporary file onto the link would replace it with a plain file and
    // leave the target out of date.
    EXPECT_TRUE(std::filesystem::is_symlink(presetPath()));
    const auto target = decodePresetList(readFileBytes(elsewhere / "presets.dat").value_or(std::vector<uint8_t>{}));
    ASSERT_TRUE(target);
    // A dangling link starts from no presets, so only "added" is there; otherwise it follows
    // "linked", which makes two.
    EXPECT_EQ(target->size(), dangling ? 1u : 2u);
    EXPECT_EQ(target->back().name, "added");
    EXPECT_EQ(restart().create->SaveZaradsList.size(), dangling ? 1u : 2u);
  }
}

TEST(PresetFileTest, ANullNameFromAnotherWriterReadsAsEmpty) {
  const auto dir = fw::test::tempPath("preset_null_name");
  std::filesystem::create_directories(dir);
  // A default record has no name, and the codec stores that as a null, not as an empty string.
  std::vector<PresetRecord> records(1);
  // The last cell of the 10 by 6 table, so a table read short would show.
  records[0].table[9][5] = 77;
  ASSERT_TRUE(writeFileAtomic(dir / PresetFile::kFileName, encodePresetList(records)));
  const PresetFile::Contents contents = PresetFile(dir / PresetFile::kFileName).read();
  ASSERT_EQ(contents.state, PresetFile::State::Read);
  ASSERT_EQ(contents.presets.size(), 1u);
  EXPECT_EQ(contents.presets[0].Name, "");
  EXPECT_EQ(contents.presets[0].ZaradsArray[9][5], 77);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fw::test
