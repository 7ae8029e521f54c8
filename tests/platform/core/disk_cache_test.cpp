// The disk cache gives back exactly what was kept for the same kind, inputs and build, nothing
// for anything else, and never a damaged or foreign entry: those are logged and missed, and the
// next write puts them right.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/disk_cache.h"
#include "platform/core/log.h"
#include "temp_folder.h"

namespace fw {
namespace {

// Payloads are kept in a disk cache and read back under matching and differing keys, after damage
// to the file, after a clean-up and with the cache disabled. Each fixture test gets a folder named
// after itself and collects log lines in place of the normal sink, so it can demand silence or
// exactly one report. The last test needs neither, as it checks the byte writer and reader in
// memory.
class DiskCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fw::test::tempPath(std::string("disk_cache_") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Entries left by an interrupted run would otherwise answer reads that are expected to miss.
    std::filesystem::remove_all(folder_);
    previous_ = setLogSink([this](LogLevel, const std::string& m) { logged_.push_back(m); });
  }
  void TearDown() override {
    // The installed sink captures this fixture, so the former one must return before the fixture
    // is destroyed.
    setLogSink(std::move(previous_));
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
  std::vector<std::string> logged_;
  LogSink previous_;
};

const std::vector<uint8_t> kPayload = {1, 2, 3, 250, 0, 7, 9, 11, 13};

TEST_F(DiskCacheTest, GivesBackWhatWasKeptForTheSameKindInputsAndBuildOnly) {
  const DiskCache cache(folder_, "build-a");
  EXPECT_FALSE(cache.read("clip", "bang")) << "nothing kept yet";
  cache.write("clip", "bang", kPayload);
  EXPECT_EQ(cache.read("clip", "bang"), kPayload);
  EXPECT_FALSE(cache.read("clip", "bang2"));
  EXPECT_FALSE(cache.read("texture", "bang"));
  EXPECT_FALSE(DiskCache(folder_, "build-b").read("clip", "bang")) << "another build's entry";
  // A second write replaces the entry; nothing is left beside it.
  const std::vector<uint8_t> other = {42};
  cache.write("clip", "bang", other);
  EXPECT_EQ(cache.read("clip", "bang"), other);
  // An entry under a second name or a leftover temporary file would raise this count above one.
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
  EXPECT_TRUE(logged_.empty());
}

TEST_F(DiskCacheTest, DamagedOrForeignEntriesAreLoggedMissedAndMadeRightByTheNextWrite) {
  const DiskCache cache(folder_, "build-a");
  const std::vector<uint8_t> inputs = {'s', 'k', 'y'};
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // The fixed offsets 0, 8 and 23 tie these cases to the header layout, so a change of layout must
  // be followed here. The flipped payload byte turns 13 into 77 and leaves the length alone, so a
  // size check could not notice it.
  const Case cases[] = {
      {"cut short in the payload", [](std::vector<uint8_t>& f) { f.resize(f.size() - 3); }},
      {"cut short in the header", [](std::vector<uint8_t>& f) { f.resize(10); }},
      {"empty", [](std::vector<uint8_t>& f) { f.clear(); }},
      {"a payload byte changed", [](std::vector<uint8_t>& f) { f.back() ^= 0x40; }},
      {"longer than it says", [](std::vector<uint8_t>& f) { f.push_back(0); }},
      {"another magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
      {"another key", [](std::vector<uint8_t>& f) { f[8] ^= 1; }},
      {"a huge size", [](std::vector<uint8_t>& f) { f[23] = 0x7f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the log and writing a fresh entry each round keeps one case's damage and report out
    // of the next.
    logged_.clear();
    cache.write("texture", inputs, kPayload);
    const std::filesystem::path path = cache.entryPath("texture", inputs);
    std::vector<uint8_t> file;
    {
      std::ifstream in(path, std::ios::binary);
      file.assign(std::istreambuf_iterator<char>(in), {});
    }
    c.damage(file);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    EXPECT_FALSE(cache.read("texture", inputs));
    // One report per miss, and it must name the file concerned.
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find(path.string()), std::string::npos) << logged_[0];
    cache.write("texture", inputs, kPayload);
    EXPECT_EQ(cache.read("texture", inputs), kPayload) << "made right by the next write";
  }
}

// Another build's entries go once unused for the given time; this build's stay.
TEST_F(DiskCacheTest, OtherBuildsEntriesAreDroppedOnceUnused) {
  // Both builds share one folder, so the clean-up has to tell their entries apart.
  const DiskCache mine(folder_, "build-b"), old(folder_, "build-a");
  old.write("clip", "bang", kPayload);
  mine.write("clip", "bang", kPayload);
  mine.dropOtherBuilds(std::chrono::hours(1));
  EXPECT_EQ(old.read("clip", "bang"), kPayload) << "written just now: still in use";
  // With no grace period even a fresh entry counts as unused. This build's entry is just as young,
  // so its build is what spares it, not its age.
  mine.dropOtherBuilds(std::chrono::seconds(0));
  EXPECT_FALSE(old.read("clip", "bang"));
  EXPECT_EQ(mine.read("clip", "bang"), kPayload);
  EXPECT_TRUE(logged_.empty());
}

TEST_F(DiskCacheTest, ACacheWithoutFolderOrBuildKeepsNothing) {
  for (const DiskCache& cache : {DiskCache(), DiskCache(folder_, ""), DiskCache("", "build-a")}) {
    EXPECT_FALSE(cache.enabled());
    cache.write("clip", "bang", kPayload);
    EXPECT_FALSE(cache.read("clip", "bang"));
  }
  // The second cache was given this folder, yet its write must not even create it.
  EXPECT_FALSE(std::filesystem::exists(folder_));
  // A folder that cannot be made is logged, and the run goes on.
  std::ofstream(folder_.string() + "_file") << "x";
  // A regular file stands where a parent directory is needed, so the folder cannot be created.
  const DiskCache blocked(folder_.string() + "_file/below", "build-a");
  blocked.write("clip", "bang", kPayload);
  EXPECT_FALSE(blocked.read("clip", "bang"));
  // The failed write and the missed read together give one line, not one each.
  EXPECT_EQ(logged_.size(), 1u);
  std::filesystem::remove(folder_.string() + "_file");
}

TEST_F(DiskCacheTest, TheUsersCacheFollowsTheEnvironmentAndThisBuild) {
  const char* saved = std::getenv("FW_CACHE_DIR");
  // Copied at once, because a later setenv may invalidate the pointer getenv returned.
  const std::string before = saved ? saved : "";
  EXPECT_FALSE(DiskCache::executableBuildId().empty()) << "the linker gives every executable a build id";
  setenv("FW_CACHE_DIR", folder_.c_str(), 1);
  EXPECT_TRUE(DiskCache::forUser().enabled());
  EXPECT_EQ(DiskCache::forUser().folder(), folder_);
  for (const char* off : {"off", ""}) {
    setenv("FW_CACHE_DIR", off, 1);
    EXPECT_FALSE(DiskCache::forUser().enabled()) << "FW_CACHE_DIR='" << off << "'";
  }
  // An empty variable turns the cache off, as the loop above shows, so one that was absent must be
  // unset again, not set to empty. The environment belongs to the whole process and would carry
  // over into later tests.
  if (saved)
    setenv("FW_CACHE_DIR", before.c_str(), 1);
  else
    unsetenv("FW_CACHE_DIR");
}

TEST(CacheReader, ReadsWhatWasWrittenAndFailsPastTheEnd) {
  CacheWriter w;
  w.u32(0xdeadbeef);
  w.i32(-5);
  w.f32(0.25f);
  w.text("grass");
  const std::vector<uint8_t> bytes = w.take();
  CacheReader r(bytes);
  EXPECT_EQ(r.u32(), 0xdeadbeefu);
  EXPECT_EQ(r.i32(), -5);
  EXPECT_EQ(r.f32(), 0.25f);
  EXPECT_EQ(r.text(), "grass");
  EXPECT_TRUE(r.atEnd());
  // The value returned past the end is not checked; the failure shows in ok(), which callers must
  // consult.
  r.u32();
  EXPECT_FALSE(r.ok());
  // A length that runs past the end fails instead of reading beyond.
  CacheWriter lying;
  // A text starts with its length as a u32: this one promises 1000 bytes and none follow.
  lying.u32(1000);
  const std::vector<uint8_t> short_ = lying.take();
  CacheReader s(short_);
  EXPECT_EQ(s.text(), "");
  EXPECT_FALSE(s.ok());
}

}  // namespace
}  // namespace fw
