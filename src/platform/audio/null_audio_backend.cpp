/*
 * Plays by clock alone: each voice slot has a Track that onPlay starts at zero and update moves on
 * until the clip's end, where it wraps or stops.
 */
#include "platform/audio/null_audio_backend.h"

#include <cmath>

namespace fw {

bool NullAudioBackend::onCreateVoice(std::size_t slot) {
  if (slot >= tracks_.size()) tracks_.resize(slot + 1);
  tracks_[slot] = Track{};
  return true;
}

void NullAudioBackend::onDestroyVoice(std::size_t slot) { tracks_[slot] = Track{}; }

// Nothing to pass on, since update reads the voice's current settings each time.
void NullAudioBackend::onVoiceChanged(std::size_t, uint32_t) {}

void NullAudioBackend::onPlay(std::size_t slot) { tracks_[slot] = Track{true, 0.0}; }

void NullAudioBackend::onStop(std::size_t slot) { tracks_[slot] = Track{}; }

void NullAudioBackend::update(float dt) {
  if (!(dt > 0.0f)) return;
  for (std::size_t s = 0; s < tracks_.size(); ++s) {
    Track& t = tracks_[s];
    if (!t.playing) continue;
    const Voice& v = voiceAt(s);
    const double length = v.clip ? v.clip->duration() : 0.0;
    // A 2 s clip at pitch 2 ends after 1 s; when it loops, an offset of 2.5 wraps to 0.5.
    t.offset += static_cast<double>(dt) * v.params.pitch * pitchScale();
    if (t.offset < length) continue;
    if (v.params.loop && length > 0.0)
      t.offset = std::fmod(t.offset, length);
    else
      t = Track{};
  }
}

}  // namespace fw
