#pragma once
// Writes 16-bit PCM WAV files, streaming: a headless run appends each frame's rendered audio and
// the header's sizes are filled in on close, so an hour of sound never sits in memory.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fw {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();  // closes (and finalises) an open file
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False, with error() saying why, when the file cannot be created.
  bool open(const std::filesystem::path& path, int sampleRate = 48000, int channels = 2);
  bool isOpen() const { return file_ != nullptr; }

  // Interleaved samples, `frames` × channels of them. Floats are clamped to [-1, 1] and rounded.
  bool write(const int16_t* interleaved, std::size_t frames);
  bool write(const float* interleaved, std::size_t frames);
  bool write(const std::vector<int16_t>& interleaved) { return write(interleaved.data(), interleaved.size() / channels_); }
  bool write(const std::vector<float>& interleaved) { return write(interleaved.data(), interleaved.size() / channels_); }

  bool close();  // writes the final sizes; false if anything failed along the way
  uint64_t framesWritten() const { return frames_; }
  const std::string& error() const { return error_; }

 private:
  bool writeHeader(uint32_t dataBytes);
  bool fail(const std::string& what);

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  int sampleRate_ = 48000;
  int channels_ = 2;
  uint64_t frames_ = 0;
  bool ok_ = true;
  std::string error_;
};

// One call for a whole buffer.
bool writeWavFile(const std::filesystem::path& path, const std::vector<int16_t>& interleaved, int channels,
                  int sampleRate, std::string* error = nullptr);

}  // namespace fw
