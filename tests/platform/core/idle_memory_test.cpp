// Resident code goes back to the system only where that loses nothing: clean code read from a
// file comes back with the file's bytes, while executable memory a JIT compiler wrote and code
// pages that were changed in place keep exactly what they hold.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/idle_memory.h"

namespace fw {
namespace {

constexpr size_t kBytes = size_t(1) << 20;

// Resident kilobytes of the mapping that starts at `at`, from the process's own view.
long residentKb(const void* at) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  const auto begin = reinterpret_cast<uintptr_t>(at);
  while (std::getline(smaps, line)) {
    unsigned long b = 0, e = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &b, &e) == 2 && line.find(':') > line.find(' ')) inside = b == begin;
    else if (inside && line.rfind("Rss:", 0) == 0) return std::atol(line.c_str() + 4);
  }
  return -1;
}

unsigned char patternAt(size_t i) { return static_cast<unsigned char>((i * 131 + 7) % 251); }

bool holdsPattern(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != patternAt(i)) return false;
  return true;
}

// Reads every page, as running the code would.
void touch(const unsigned char* p, size_t n) {
  const volatile unsigned char* v = p;
  for (size_t i = 0; i < n; i += 512) (void)v[i];
}

class IdleMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("fw_idle_memory_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ofstream out(path_, std::ios::binary);
    for (size_t i = 0; i < kBytes; ++i) out.put(static_cast<char>(patternAt(i)));
  }
  void TearDown() override {
    for (auto& [p, n] : mapped_) munmap(p, n);
    std::filesystem::remove(path_);
  }
  // The file mapped privately; nullptr where the folder's files may not be mapped executable.
  unsigned char* mapFile(int prot) {
    FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) return nullptr;
    void* p = mmap(nullptr, kBytes, prot, MAP_PRIVATE, fileno(f), 0);
    std::fclose(f);
    if (p == MAP_FAILED) return nullptr;
    mapped_.push_back({p, kBytes});
    return static_cast<unsigned char*>(p);
  }
  std::filesystem::path path_;
  std::vector<std::pair<void*, size_t>> mapped_;
};

TEST_F(IdleMemoryTest, CleanFileCodeIsLetGoAndReadsBackTheFile) {
  unsigned char* code = mapFile(PROT_READ | PROT_EXEC);
  if (!code) GTEST_SKIP() << "the temporary folder's files cannot be mapped executable";
  for (int round = 0; round < 2; ++round) {
    touch(code, kBytes);
    ASSERT_GT(residentKb(code), 512);
    const IdleCodeReleased released = releaseCodePages();
    EXPECT_EQ(residentKb(code), 0);
    EXPECT_GE(released.bytes, kBytes);
    EXPECT_GE(released.mappings, 1);
    EXPECT_TRUE(holdsPattern(code, kBytes));
  }
}

TEST_F(IdleMemoryTest, WrittenCodeAndJitMemoryKeepWhatTheyHold) {
  // A file's code page changed in place (as a relocation or a breakpoint changes one).
  unsigned char* patched = mapFile(PROT_READ | PROT_WRITE);
  ASSERT_NE(patched, nullptr);
  touch(patched, kBytes);
  patched[4096] = static_cast<unsigned char>(patternAt(4096) + 1);
  const bool executable = mprotect(patched, kBytes, PROT_READ | PROT_EXEC) == 0;

  // Code a JIT compiler wrote into anonymous memory.
  void* jit = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(jit, MAP_FAILED);
  mapped_.push_back({jit, kBytes});
  auto* jitBytes = static_cast<unsigned char*>(jit);
  for (size_t i = 0; i < kBytes; ++i) jitBytes[i] = patternAt(i);
  ASSERT_EQ(mprotect(jit, kBytes, PROT_READ | PROT_EXEC), 0);

  releaseCodePages();

  EXPECT_TRUE(holdsPattern(jitBytes, kBytes));
  EXPECT_GT(residentKb(jit), 512);
  EXPECT_EQ(patched[4096], static_cast<unsigned char>(patternAt(4096) + 1));
  EXPECT_TRUE(holdsPattern(patched, 4096));
  if (executable) {
    EXPECT_GT(residentKb(patched), 512);
  }
}

}  // namespace
}  // namespace fw
