/*
 * Exercises file storage on a real disk: preferences kept in a file, atomic whole-file writes,
 * writes that only create, size-limited reads and the data folder. Each test runs in a folder of
 * its own, plants files with a plain stream that bypasses the code under test, then checks the
 * result, the reported error and the bytes left behind. Failures come either from real conditions,
 * such as a missing folder or a link loop, or from hooks given to writeFileAtomic, which can
 * abandon a write, fail a chosen step or hold a write half done.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preferences.h"
#include "temp_folder.h"

namespace fw {
namespace {

class StorageTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fw::test::tempPath(std::string("storage_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that died before TearDown may have left; a stale file would break tests
    // that expect a missing key or a free name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the bytes can be read back on the
  // next line.
  void writeRaw(const std::filesystem::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
  // An unreadable file becomes a marker text, so a comparison fails with a message instead of
  // dereferencing an empty result.
  std::string readRaw(const std::filesystem::path& p) {
    auto b = readFileBytes(p);
    return b ? std::string(b->begin(), b->end()) : std::string("<none>");
  }
  std::filesystem::path dir;
};

TEST_F(StorageTest, PreferencesSurviveAReopen) {
  {
    // The inner scope ends this object before the file is opened again, so the later value can
    // only come from disk.
    Preferences prefs(dir / "prefs");
    EXPECT_FALSE(prefs.hasKey("AZ"));
    prefs.setInt("AZ", 0);
    EXPECT_TRUE(prefs.hasKey("AZ"));
  }
  Preferences again(dir / "prefs");
  EXPECT_TRUE(again.hasKey("AZ"));
  // The fallback 5 differs from the stored 0, which tells a saved zero from a missing key.
  EXPECT_EQ(again.getInt("AZ", 5), 0);
}

// A setting that cannot be written is said to be so, holds for the run, and goes to the file with
// the next change that can be written.
TEST_F(StorageTest, PreferencesThatCannotBeWrittenSaySoAndAreKeptForTheRun) {
  std::vector<std::string> logged;
  LogSink previous = setLogSink([&](LogLevel, const std::string& m) { logged.push_back(m); });
  const auto folder = dir / "gone";
  std::filesystem::create_directories(folder);
  Preferences prefs(folder / "prefs");
  // The folder goes after the preferences are opened and before the change, so it is the write
  // that fails, with ENOENT.
  std::filesystem::remove_all(folder);
  prefs.setInt("AZ", 0);
  // The sink refers to the local vector and ASSERT_EQ may leave the test early, so the old sink
  // goes back first.
  setLogSink(std::move(previous));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("kept for this run only"), std::string::npos) << logged[0];
  EXPECT_NE(logged[0].find(std::strerror(ENOENT)), std::string::npos) << logged[0];
  EXPECT_EQ(prefs.getInt("AZ", 5), 0);
  std::filesystem::create_directories(folder);
  // Only this key changes, yet AZ must be in the file too: a write carries the whole set,
  // including what failed to be saved earlier.
  prefs.setInt("other", 3);
  const Preferences again(folder / "prefs");
  EXPECT_EQ(again.getInt("AZ", 5), 0);
  EXPECT_EQ(again.getInt("other"), 3);
}

TEST_F(StorageTest, DamagedPreferencesReadAsEmpty) {
  // After a good first line come a missing value, a digit followed by a letter, a line with no
  // equals sign and a number too large for a 32-bit int.
  const char* damaged[] = {"", "garbage", "fireworks-preferences 1\nAZ=", "fireworks-preferences 1\nAZ=1x",
                           "fireworks-preferences 1\nnoequals", "fireworks-preferences 1\nAZ=99999999999999"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    writeRaw(dir / "prefs", text);
    Preferences prefs(dir / "prefs");
    EXPECT_FALSE(prefs.hasKey("AZ"));
    // And it still works: a write replaces the damaged file.
    prefs.setInt("AZ", 1);
    EXPECT_EQ(Preferences(dir / "prefs").getInt("AZ"), 1);
  }
}

TEST_F(StorageTest, AbandonedWriteLeavesThePreviousFile) {
  const auto path = dir / "FireworksSave.dat";
  writeRaw(path, "old contents");
  std::vector<uint8_t> big(20000, 0xAB);
  FileError error;
  // Returning false abandons the write. Progress is reported per 4096-byte chunk, so 4096 passes
  // and 8192 stops it, well short of 20000.
  const bool ok = writeFileAtomic(path, big, &error, {.progress = [](size_t written) { return written < 8192; }});
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.action.empty());
  EXPECT_EQ(readRaw(path), "old contents");
  EXPECT_TRUE(writeFileAtomic(path, big, &error));
  EXPECT_EQ(readFileBytes(path)->size(), big.size());
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST_F(StorageTest, AFailureAtAnyStepOfAnAtomicWriteKeepsTheOldFile) {
  const auto path = dir / "list";
  const std::pair<AtomicWriteStep, const char*> steps[] = {{AtomicWriteStep::Create, "cannot create"},
                                                           {AtomicWriteStep::Write, "cannot write"},
                                                           {AtomicWriteStep::Flush, "cannot flush"},
                                                           {AtomicWriteStep::Close, "cannot close"},
                                                           {AtomicWriteStep::Replace, "cannot replace"}};
  const std::vector<uint8_t> bytes(10000, 0x5A);  // three chunks
  for (const auto& [failing, action] : steps) {
    SCOPED_TRACE(action);
    writeRaw(path, "old contents");
    std::vector<AtomicWriteStep> seen;
    FileError error;
    // The hook is asked at each step: an errno value makes that step fail, 0 lets it go ahead.
    const AtomicWriteHooks hooks{.fault = [&](AtomicWriteStep step) {
      seen.push_back(step);
      return step == failing ? ENOSPC : 0;
    }};
    EXPECT_FALSE(writeFileAtomic(path, bytes, &error, hooks));
    EXPECT_EQ(seen.back(), failing);  // nothing is tried after the failed step
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.action.rfind(action, 0), 0u) << error.action;
    EXPECT_EQ(error.reason, std::strerror(ENOSPC));
    EXPECT_EQ(readRaw(path), "old contents");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
  }
  // Without a fault every step runs once, the write once per chunk.
  std::vector<AtomicWriteStep> seen;
  EXPECT_TRUE(writeFileAtomic(path, bytes, nullptr, {.fault = [&](AtomicWriteStep step) {
                                seen.push_back(step);
                                return 0;
                              }}));
  using S = AtomicWriteStep;
  // 10000 bytes go out as 4096 + 4096 + 1808, hence three writes. The flush comes before the
  // replace, so the final name is not given to unflushed data.
  EXPECT_EQ(seen, (std::vector<S>{S::Create, S::Write, S::Write, S::Write, S::Flush, S::Close, S::Replace}));
  EXPECT_EQ(readFileBytes(path), bytes);
}

// Two windows of the app saving one file at once: the second writer waits for the first instead
// of writing into its temporary file, so both saves succeed and the file is the later one, whole.
TEST_F(StorageTest, TwoWritersAtOnceLeaveOneWholeFile) {
  const auto path = dir / "list";
  const std::vector<uint8_t> first(20000, 0x11), second(20000, 0x22);
  std::atomic<bool> paused{false}, resume{false};
  // Plain bools are enough: each is set by one thread and read only after that thread is joined.
  bool firstOk = false, secondOk = false;
  std::thread a([&] {
    const AtomicWriteHooks hooks{.progress = [&](size_t written) {
      // True only after the first chunk, so the writer stalls once, with 4096 of 20000 bytes
      // written.
      if (written == 4096) {
        paused = true;
        while (!resume) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return true;
    }};
    firstOk = writeFileAtomic(path, first, nullptr, hooks);
  });
  while (!paused) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread b([&] { secondOk = writeFileAtomic(path, second); });
  // Room for the second writer to run into the first one's half-written file, were it allowed to.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  resume = true;
  a.join();
  b.join();
  EXPECT_TRUE(firstOk);
  EXPECT_TRUE(secondOk);
  EXPECT_TRUE(readFileBytes(path) == second) << "the file is the later save, whole";
}

TEST_F(StorageTest, AtomicWritesFollowSymbolicLinks) {
  std::filesystem::create_directories(dir / "real");
  // A relative target is resolved from the link's own folder, not from the working directory.
  std::filesystem::create_symlink("real/target", dir / "link");  // dangling until the first write
  std::filesystem::create_symlink("link", dir / "link2");
  const std::vector<uint8_t> one{1}, two{2, 2};
  ASSERT_TRUE(writeFileAtomic(dir / "link", one));
  ASSERT_TRUE(writeFileAtomic(dir / "link2", two));
  // Replacing the link's own path would turn it into a regular file; the replace has to land on
  // the final target.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link2"));
  EXPECT_EQ(readFileBytes(dir / "real" / "target"), two);
  std::filesystem::create_symlink("loop", dir / "loop");
  FileError error;
  EXPECT_FALSE(writeFileAtomic(dir / "loop", one, &error));
  EXPECT_EQ(error.reason, std::strerror(ELOOP));
}

TEST_F(StorageTest, NewFilesNeverReplaceOldOnes) {
  writeRaw(dir / "taken", "first");
  const std::vector<uint8_t> bytes{'n', 'e', 'w'};
  FileError error;
  EXPECT_FALSE(writeNewFile(dir / "taken", bytes, &error));
  EXPECT_EQ(error.reason, std::strerror(EEXIST));
  EXPECT_EQ(readRaw(dir / "taken"), "first");
  EXPECT_TRUE(writeNewFile(dir / "free", bytes, &error));
  EXPECT_EQ(readFileBytes(dir / "free"), bytes);
}

TEST_F(StorageTest, ReadsSayWhyTheyFailed) {
  std::filesystem::create_directories(dir / "folder");
  writeRaw(dir / "big", std::string(100, 'x'));
  // The 100-byte file is over the limit of 50 passed below, hence EFBIG; the other two fail
  // whatever the limit.
  const std::pair<const char*, int> cases[] = {{"missing", ENOENT}, {"folder", EISDIR}, {"big", EFBIG}};
  for (const auto& [name, code] : cases) {
    SCOPED_TRACE(name);
    FileError error;
    EXPECT_FALSE(readFileBytes(dir / name, 50, &error));
    EXPECT_EQ(error.action, "cannot read " + (dir / name).string());
    EXPECT_EQ(error.reason, std::strerror(code));
  }
}

TEST_F(StorageTest, WriteIntoMissingFolderFailsWithAMessage) {
  std::string error;
  const std::vector<uint8_t> bytes{1, 2, 3};
  // Parent folders are not made on the way, so the very first step fails.
  EXPECT_FALSE(writeFileAtomic(dir / "no" / "such" / "file", bytes, &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos);
}

TEST_F(StorageTest, ReadRefusesFilesOverTheLimit) {
  writeRaw(dir / "f", std::string(100, 'x'));
  // The limit is inclusive: 100 bytes are refused at 99 and read at 100.
  EXPECT_FALSE(readFileBytes(dir / "f", 99));
  EXPECT_TRUE(readFileBytes(dir / "f", 100));
  EXPECT_FALSE(readFileBytes(dir / "missing"));
}

TEST_F(StorageTest, DataFolderOverrideIsCreated) {
  // Neither level exists yet, so the constructor has to create both.
  DataFolder folder(dir / "user" / "data");
  EXPECT_TRUE(folder.error().empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder.path()));
  EXPECT_FALSE(folder.exists("FireworksSave.dat"));
}

}  // namespace
}  // namespace fw
