#pragma once
// A backend without a device. It keeps every voice's play state in time as update(dt) advances
// it (a voice that does not loop stops once duration / pitch has passed; a looping one wraps), so
// tests and headless runs without a sound device see the same playing/stopped states as a
// device would give them. It renders silence.
#include <vector>

#include "platform/audio/audio_backend.h"

namespace fw {

class NullAudioBackend final : public AudioBackend {
 public:
  std::string_view name() const override { return "null"; }
  void update(float dt) override;

 private:
  struct Track {
    bool playing = false;
    double offset = 0.0;  // seconds into the clip
  };

  bool onCreateVoice(std::size_t slot) override;
  void onDestroyVoice(std::size_t slot) override;
  void onVoiceChanged(std::size_t slot, uint32_t changes) override;
  void onPlay(std::size_t slot) override;
  void onStop(std::size_t slot) override;
  bool slotPlaying(std::size_t slot) const override { return tracks_[slot].playing; }
  double slotOffset(std::size_t slot) const override { return tracks_[slot].offset; }

  std::vector<Track> tracks_;
};

}  // namespace fw
