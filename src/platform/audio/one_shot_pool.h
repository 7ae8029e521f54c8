#pragma once
// Voices for fire-and-forget sounds. Playing a one-shot takes a voice of the pool that has
// finished, grows the pool while it is under its bound, and past that cuts the one-shot that
// started longest ago — so a battery's reports, a belt's bangs and a crackle can overlap on one
// source without a limit on what the scene asks for. Voices are tagged with an owner (a sound
// source) so the owner can follow, re-tune or stop its own one-shots.
//
// The pool must be destroyed before its backend.
#include <cstdint>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace fw {

class OneShotPool {
 public:
  explicit OneShotPool(AudioBackend& backend, std::size_t maxVoices = 48);
  ~OneShotPool();
  OneShotPool(const OneShotPool&) = delete;
  OneShotPool& operator=(const OneShotPool&) = delete;

  uint64_t newOwner() { return nextOwner_++; }

  // Plays `clip` once (loop forced off) with `params`. `scale` is what the owner multiplied its
  // volume by, kept so a later volume change of the owner can be passed on. kNoVoice for no clip.
  VoiceId play(const SoundClipPtr& clip, const VoiceParams& params, uint64_t owner = 0, float scale = 1.0f);

  void stopOwner(uint64_t owner);
  // Calls f(voice, scale) for each still-playing one-shot of `owner`.
  template <typename F>
  void forEachPlaying(uint64_t owner, F&& f) const {
    for (const Entry& e : entries_)
      if (e.owner == owner && backend_.isPlaying(e.voice)) f(e.voice, e.scale);
  }
  bool anyPlaying(uint64_t owner) const;

  std::size_t size() const { return entries_.size(); }
  std::size_t maxVoices() const { return max_; }
  std::size_t playingCount() const;
  uint64_t stolen() const { return stolen_; }  // one-shots cut short to make room

 private:
  struct Entry {
    VoiceId voice = kNoVoice;
    uint64_t owner = 0;
    uint64_t serial = 0;  // order of starting; the smallest playing one is stolen first
    float scale = 1.0f;
  };

  AudioBackend& backend_;
  std::size_t max_;
  std::vector<Entry> entries_;
  uint64_t serial_ = 0;
  uint64_t stolen_ = 0;
  uint64_t nextOwner_ = 1;
};

}  // namespace fw
