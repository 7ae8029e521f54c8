/*
 * Writes 16-bit PCM WAV files as a stream. Opening puts down a header with a zero length, each
 * write appends samples and counts frames, and closing seeks back to fill in the real sizes. A
 * failure is remembered until the next open, so the result of close() covers the whole session.
 */
#include "platform/audio/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace fw {
namespace {

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

WavWriter::~WavWriter() { close(); }

bool WavWriter::fail(const std::string& what) {
  // Only the first failure sets the message, so later ones that follow from it can't hide the
  // cause.
  if (ok_) error_ = path_.string() + ": " + what + (errno ? std::string(" (") + std::strerror(errno) + ")" : "");
  ok_ = false;
  return false;
}

bool WavWriter::open(const std::filesystem::path& path, int sampleRate, int channels) {
  close();
  path_ = path;
  sampleRate_ = sampleRate;
  channels_ = std::clamp(channels, 1, 8);
  frames_ = 0;
  ok_ = true;
  error_.clear();
  // fail() appends the text of a nonzero errno, so a value left by earlier calls is cleared first.
  errno = 0;
  file_ = std::fopen(path.string().c_str(), "wb");
  if (!file_) return fail("cannot create the file");
  return writeHeader(0);
}

bool WavWriter::writeHeader(uint32_t dataBytes) {
  uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);  // PCM fmt chunk size
  put16(h + 20, 1);   // PCM
  put16(h + 22, static_cast<uint16_t>(channels_));
  put32(h + 24, static_cast<uint32_t>(sampleRate_));
  put32(h + 28, static_cast<uint32_t>(sampleRate_ * channels_ * 2));
  put16(h + 32, static_cast<uint16_t>(channels_ * 2));
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, dataBytes);
  if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) return fail("writing the header failed");
  return true;
}

bool WavWriter::write(const int16_t* in, std::size_t frames) {
  if (!file_) return false;
  // Little-endian on disk whatever the host.
  std::vector<uint8_t> bytes(frames * channels_ * 2);
  for (std::size_t i = 0; i < frames * channels_; ++i) put16(&bytes[i * 2], static_cast<uint16_t>(in[i]));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return fail("writing samples failed");
  frames_ += frames;
  return true;
}

bool WavWriter::write(const float* in, std::size_t frames) {
  std::vector<int16_t> pcm(frames * channels_);
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    // NaN and infinities become silence, since lrint has no defined result for them.
    float s = std::isfinite(in[i]) ? std::clamp(in[i], -1.0f, 1.0f) : 0.0f;
    pcm[i] = static_cast<int16_t>(std::lrint(s * 32767.0f));
  }
  return write(pcm.data(), frames);
}

bool WavWriter::close() {
  // A repeated close, such as the destructor's, just returns the earlier result.
  if (!file_) return ok_;
  uint64_t bytes = frames_ * channels_ * 2;
  // Leaves room for the 36 added in the header's 32-bit size. Failing here doesn't return: the
  // header still gets the capped length and the file is still closed.
  if (bytes > 0xffffffffull - 36) fail("longer than a WAV file can hold");
  if (std::fseek(file_, 0, SEEK_SET) != 0) fail("seeking to the header failed");
  else writeHeader(static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xffffffffull - 36)));
  if (std::fclose(file_) != 0) fail("closing failed");
  file_ = nullptr;
  return ok_;
}

bool writeWavFile(const std::filesystem::path& path, const std::vector<int16_t>& interleaved, int channels,
                  int sampleRate, std::string* error) {
  WavWriter w;
  // If open or write fails, close() is skipped here and left to the destructor.
  bool ok = w.open(path, sampleRate, channels) && w.write(interleaved.data(), interleaved.size() / channels) &&
            w.close();
  if (!ok && error) *error = w.error();
  return ok;
}

}  // namespace fw
