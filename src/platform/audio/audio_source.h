#pragma once
// One sound source as gameplay code knows it — clip, volume, pitch, loop, spatial blend, min and
// max distance, play, play one-shot, stop — without any scene knowledge: the scene's sound-source
// component owns one, feeds it its node's world position each frame and forwards its fields.
//
// Semantics follow common engines: play() restarts the source's own clip; playOneShot() overlaps
// any number of clips (from the shared pool) at the source's current settings, volume scaled;
// later volume, pitch, position, blend and distance changes reach the playing one-shots too;
// stop() stops the clip and the one-shots. Both kinds of start wait, as the pool's do, for the
// sound to reach the listener; until then they count as playing. Destroy sources before the
// pool and the backend.
#include "platform/audio/audio_backend.h"
#include "platform/audio/one_shot_pool.h"

namespace fw {

class AudioSource {
 public:
  AudioSource(AudioBackend& backend, OneShotPool& pool);
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  void setClip(SoundClipPtr clip);  // stops the source's own clip (not its one-shots)
  const SoundClipPtr& clip() const { return clip_; }
  void setVolume(float volume);
  void setPitch(float pitch);
  void setLoop(bool loop);
  void setSpatialBlend(float blend);
  void setMinDistance(float distance);
  void setMaxDistance(float distance);
  void setPosition(glm::vec3 position);
  const VoiceParams& settings() const { return params_; }

  void play();
  // The voice it plays on (for inspection only: the pool may hand it to another one-shot later).
  VoiceId playOneShot(const SoundClipPtr& clip, float volumeScale = 1.0f);
  void stop();
  bool isPlaying() const;          // the source's own clip
  VoiceId ownVoice() const { return voice_; }  // for inspection; kNoVoice before the first play
  bool isPlayingOneShots() const;  // any of its one-shots

 private:
  VoiceId voice();  // the source's own voice, made on first use
  void applyDistances();
  template <typename F>
  void toAll(F&& apply);  // apply(voice, scale) to the own voice and the one-shots

  AudioBackend& backend_;
  OneShotPool& pool_;
  uint64_t owner_;
  VoiceId voice_ = kNoVoice;
  SoundClipPtr clip_;
  VoiceParams params_;
};

}  // namespace fw
