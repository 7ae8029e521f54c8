#pragma once
// Voices for fire-and-forget sounds. Playing a one-shot takes a voice of the pool that has
// finished, grows the pool while it is under its bound, and past that cuts the one-shot that
// started longest ago — so a battery's reports, a belt's bangs and a crackle can overlap on one
// source without a limit on what the scene asks for. Voices are tagged with an owner (a sound
// source) so the owner can follow, re-tune or stop its own one-shots.
//
// Sound travels: a voice heard in 3-D starts when its sound, leaving where it was played at the
// speed of sound, reaches the listener, so a report far away comes after its flash, and later
// still while the listener moves away. The pool keeps these waiting starts, for its one-shots
// and for any other voice handed to startWhenHeard().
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
  // Calls f(voice, scale) for each still-playing (or still-travelling) one-shot of `owner`.
  template <typename F>
  void forEachPlaying(uint64_t owner, F&& f) const {
    for (const Entry& e : entries_)
      if (e.owner == owner && (e.travelling || backend_.isPlaying(e.voice))) f(e.voice, e.scale);
  }
  bool anyPlaying(uint64_t owner) const;

  // Units per second; 0 (the default) starts every voice at once.
  void setSpeedOfSound(float unitsPerSecond) { speedOfSound_ = unitsPerSecond; }
  float speedOfSound() const { return speedOfSound_; }
  // Plays `voice` (clip and settings already given) once its sound, leaving `origin` now, has
  // reached the listener; at once when it is not heard in 3-D. Replaces an earlier wait of it.
  void startWhenHeard(VoiceId voice, glm::vec3 origin);
  void cancelStart(VoiceId voice);
  bool isTravelling(VoiceId voice) const;
  // Once per frame, after the listener has moved: starts the voices whose sound has arrived.
  void update(float dt);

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
    bool travelling = false;
  };
  struct Travel {
    VoiceId voice = kNoVoice;
    glm::vec3 origin{0.0f};
    float distance = 0.0f;  // covered so far
  };
  bool arrived(const Travel& t) const;
  void setTravelling(VoiceId voice, bool travelling);

  AudioBackend& backend_;
  std::size_t max_;
  std::vector<Entry> entries_;
  std::vector<Travel> travels_;
  float speedOfSound_ = 0.0f;
  uint64_t serial_ = 0;
  uint64_t stolen_ = 0;
  uint64_t nextOwner_ = 1;
};

}  // namespace fw
