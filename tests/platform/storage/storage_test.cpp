#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "platform/storage/atomic_file.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preferences.h"

namespace fw {
namespace {

class StorageTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("fw_storage_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void writeRaw(const std::filesystem::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
  std::string readRaw(const std::filesystem::path& p) {
    auto b = readFileBytes(p);
    return b ? std::string(b->begin(), b->end()) : std::string("<none>");
  }
  std::filesystem::path dir;
};

TEST_F(StorageTest, PreferencesSurviveAReopen) {
  {
    Preferences prefs(dir / "prefs");
    EXPECT_FALSE(prefs.hasKey("AZ"));
    prefs.setInt("AZ", 0);
    EXPECT_TRUE(prefs.hasKey("AZ"));
  }
  Preferences again(dir / "prefs");
  EXPECT_TRUE(again.hasKey("AZ"));
  EXPECT_EQ(again.getInt("AZ", 5), 0);
}

TEST_F(StorageTest, DamagedPreferencesReadAsEmpty) {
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
  std::string error;
  const bool ok = writeFileAtomic(path, big, &error, [](size_t written) { return written < 8192; });
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(readRaw(path), "old contents");
  EXPECT_TRUE(writeFileAtomic(path, big, &error));
  EXPECT_EQ(readFileBytes(path)->size(), big.size());
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST_F(StorageTest, WriteIntoMissingFolderFailsWithAMessage) {
  std::string error;
  const std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_FALSE(writeFileAtomic(dir / "no" / "such" / "file", bytes, &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos);
}

TEST_F(StorageTest, ReadRefusesFilesOverTheLimit) {
  writeRaw(dir / "f", std::string(100, 'x'));
  EXPECT_FALSE(readFileBytes(dir / "f", 99));
  EXPECT_TRUE(readFileBytes(dir / "f", 100));
  EXPECT_FALSE(readFileBytes(dir / "missing"));
}

TEST_F(StorageTest, DataFolderOverrideIsCreated) {
  DataFolder folder(dir / "user" / "data");
  EXPECT_TRUE(folder.error().empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder.path()));
  EXPECT_FALSE(folder.exists("FireworksSave.dat"));
}

}  // namespace
}  // namespace fw
