// WAV output: a standard 16-bit PCM header with the right sizes, written incrementally.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/wav_writer.h"
#include "temp_folder.h"

namespace fw {
namespace {

// Clips go out to temporary files, come back as raw bytes and are checked field by field at fixed
// offsets, so the writer is judged by its output alone. The integer helpers join bytes lowest
// first, whatever the machine's own order. A streamed clip takes open, writes and close, and its
// header is read only after close; a short mono clip takes the single call; a path that cannot be
// opened ends the set.
uint32_t u32(const std::vector<uint8_t>& b, std::size_t at) {
  // The top byte is made unsigned before the shift, since 128 or more shifted by 24 would not fit
  // a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t u16(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

std::vector<uint8_t> readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WavWriter, WritesStereo16BitPcmInPieces) {
  auto path = fw::test::tempPath("stereo.wav");
  WavWriter w;
  ASSERT_TRUE(w.open(path)) << w.error();
  std::vector<float> a = {0.0f, 0.0f, 1.0f, -1.0f, 0.5f, -0.5f};  // three frames
  std::vector<int16_t> b = {100, -100, 7, 8};                       // two frames
  EXPECT_TRUE(w.write(a));
  EXPECT_TRUE(w.write(b));
  // Frames, not samples: six floats and four integers in stereo make 3 + 2.
  EXPECT_EQ(w.framesWritten(), 5u);
  ASSERT_TRUE(w.close()) << w.error();

  std::vector<uint8_t> f = readAll(path);
  ASSERT_EQ(f.size(), 44u + 5 * 4);
  EXPECT_EQ(std::memcmp(f.data(), "RIFF", 4), 0);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus 5 frames of 4 bytes.
  EXPECT_EQ(u32(f, 4), 36u + 20);
  EXPECT_EQ(std::memcmp(f.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(u16(f, 20), 1);      // PCM
  EXPECT_EQ(u16(f, 22), 2);      // stereo
  EXPECT_EQ(u32(f, 24), 48000u);
  EXPECT_EQ(u32(f, 28), 48000u * 4);
  EXPECT_EQ(u16(f, 32), 4);
  EXPECT_EQ(u16(f, 34), 16);
  EXPECT_EQ(std::memcmp(f.data() + 36, "data", 4), 0);
  EXPECT_EQ(u32(f, 40), 20u);
  EXPECT_EQ(static_cast<int16_t>(u16(f, 44 + 4)), 32767);   // 1.0
  EXPECT_EQ(static_cast<int16_t>(u16(f, 44 + 6)), -32767);  // -1.0
  // The six floats fill 12 bytes, so the integer block follows directly and keeps its values
  // unscaled.
  EXPECT_EQ(static_cast<int16_t>(u16(f, 44 + 12)), 100);
  std::filesystem::remove(path);
}

TEST(WavWriter, MonoOneCall) {
  auto path = fw::test::tempPath("mono.wav");
  std::string error;
  ASSERT_TRUE(writeWavFile(path, {1, 2, 3}, 1, 48000, &error)) << error;
  std::vector<uint8_t> f = readAll(path);
  ASSERT_EQ(f.size(), 50u);
  EXPECT_EQ(u16(f, 22), 1);
  EXPECT_EQ(u32(f, 40), 6u);
  std::filesystem::remove(path);
}

TEST(WavWriter, ReportsAnUnwritablePath) {
  WavWriter w;
  EXPECT_FALSE(w.open("/no/such/dir/out.wav"));
  EXPECT_NE(w.error().find("/no/such/dir/out.wav"), std::string::npos) << w.error();
  EXPECT_FALSE(w.write(std::vector<int16_t>{1, 2}));
}

}  // namespace
}  // namespace fw
