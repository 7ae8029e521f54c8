#pragma once
// OpenAL Soft backend. Two modes:
//  - Device: plays on the default (or a named) output device, for windowed runs.
//  - Loopback (ALC_SOFT_loopback): no device; renderFrames() mixes exactly the frames asked for,
//    48 kHz stereo float, so an offline run records what a user would have heard, frame-exact.
//
// Each voice is two OpenAL sources started and stopped together: a 3-D one (world position,
// inverse-distance clamped rolloff with reference = min and max distance = max, gain
// blend × volume) and a listener-relative 2-D one at the listener (no rolloff, gain
// (1 - blend) × volume). OpenAL has no spatial blend of its own; mixing the two keeps fully
// positional sound (and the device's panning or HRTF) for the 3-D part. World space is
// left-handed with Z forward; OpenAL's is right-handed, so Z is negated on the way in.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace fw {

class OpenALAudioBackend final : public AudioBackend {
 public:
  enum class Mode { Device, Loopback };
  struct Options {
    Mode mode = Mode::Device;
    std::string deviceName;  // empty: the default device
    int maxVoices = 256;     // each voice takes two OpenAL sources
  };

  // Null, with `error` saying why, when the device or loopback context cannot be made.
  static std::unique_ptr<OpenALAudioBackend> create(const Options& options, std::string& error);
  ~OpenALAudioBackend() override;
  OpenALAudioBackend(const OpenALAudioBackend&) = delete;
  OpenALAudioBackend& operator=(const OpenALAudioBackend&) = delete;

  std::string_view name() const override { return mode_ == Mode::Loopback ? "openal-loopback" : "openal"; }
  const std::string& deviceDescription() const { return description_; }
  void update(float dt) override;
  bool rendersOffline() const override { return mode_ == Mode::Loopback; }

  // OpenAL errors seen since start (drained once a frame), and the last one's text.
  int errorCount() const { return errorCount_; }
  const std::string& lastError() const { return lastError_; }

 private:
  struct Sources {
    unsigned s3d = 0;  // positional
    unsigned s2d = 0;  // listener-relative, centred
  };
  struct Buffer {
    SoundClipPtr clip;  // keeps the clip alive as long as its buffer is in use
    unsigned buffer = 0;
  };

  OpenALAudioBackend() = default;
  void makeCurrent() const;
  unsigned bufferFor(const SoundClipPtr& clip);
  void drainErrors();

  bool onCreateVoice(std::size_t slot) override;
  void onDestroyVoice(std::size_t slot) override;
  void onVoiceChanged(std::size_t slot, uint32_t changes) override;
  void onPlay(std::size_t slot) override;
  void onStop(std::size_t slot) override;
  bool slotPlaying(std::size_t slot) const override;
  double slotOffset(std::size_t slot) const override;
  void onListenerChanged() override;
  void renderSlice(std::size_t frames, float* interleavedStereo) override;

  Mode mode_ = Mode::Device;
  // OpenAL's handle types are kept out of this header (their typedefs differ between versions).
  void* device_ = nullptr;         // ALCdevice*
  void* context_ = nullptr;        // ALCcontext*
  [[maybe_unused]] void* renderSamples_ = nullptr;  // alcRenderSamplesSOFT (OpenAL Soft only)
  int maxVoices_ = 0;
  int liveSources_ = 0;
  std::string description_;
  std::vector<Sources> sources_;
  std::map<const SoundClip*, Buffer> buffers_;
  int errorCount_ = 0;
  std::string lastError_;
};

}  // namespace fw
