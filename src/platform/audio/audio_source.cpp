/*
 * Keeps a source's settings in params_ and clip_ and passes changes on to the voices they affect.
 * The source's own voice is created on the first play, while its one-shots borrow voices of the
 * shared pool and are found again through owner_. Both kinds of start go through the pool, which
 * may hold them back, so stopping means cancelling a waiting start as well as silencing the voice.
 */
#include "platform/audio/audio_source.h"

namespace fw {

AudioSource::AudioSource(AudioBackend& backend, OneShotPool& pool)
    : backend_(backend), pool_(pool), owner_(pool.newOwner()) {}

AudioSource::~AudioSource() {
  pool_.stopOwner(owner_);
  // A waiting start has to go before the voice does, or the pool would keep tracking a dead id.
  pool_.cancelStart(voice_);
  backend_.destroyVoice(voice_);
}

VoiceId AudioSource::voice() {
  // Settings made before the first play live only in params_ and clip_, so a new voice receives
  // them here. If the backend has no room, the result is kNoVoice and the play has no effect.
  if (voice_ == kNoVoice || !backend_.isValid(voice_)) {
    voice_ = backend_.createVoice();
    backend_.setParams(voice_, params_);
    backend_.setClip(voice_, clip_);
  }
  return voice_;
}

template <typename F>
void AudioSource::toAll(F&& apply) {
  // With volume 0.5, the own voice gets 0.5 and a one-shot started at scale 0.4 gets 0.2.
  if (voice_ != kNoVoice) apply(voice_, 1.0f);
  pool_.forEachPlaying(owner_, apply);
}

void AudioSource::setClip(SoundClipPtr clip) {
  clip_ = std::move(clip);
  if (voice_ == kNoVoice) return;
  pool_.cancelStart(voice_);
  backend_.setClip(voice_, clip_);
}

// Sources re-send their settings every frame; unchanged ones stop here, before the one-shots
// are walked.
void AudioSource::setVolume(float volume) {
  if (volume == params_.volume) return;
  params_.volume = volume;
  toAll([&](VoiceId v, float scale) { backend_.setVolume(v, volume * scale); });
}

void AudioSource::setPitch(float pitch) {
  if (pitch == params_.pitch) return;
  params_.pitch = pitch;
  toAll([&](VoiceId v, float) { backend_.setPitch(v, pitch); });
}

void AudioSource::setLoop(bool loop) {
  if (loop == params_.loop) return;
  params_.loop = loop;
  if (voice_ != kNoVoice) backend_.setLoop(voice_, loop);  // one-shots never loop
}

void AudioSource::setSpatialBlend(float blend) {
  if (blend == params_.spatialBlend) return;
  params_.spatialBlend = blend;
  toAll([&](VoiceId v, float) { backend_.setSpatialBlend(v, blend); });
}

void AudioSource::setMinDistance(float distance) {
  if (distance == params_.minDistance) return;
  params_.minDistance = distance;
  applyDistances();
}

void AudioSource::setMaxDistance(float distance) {
  if (distance == params_.maxDistance) return;
  params_.maxDistance = distance;
  applyDistances();
}

void AudioSource::applyDistances() {
  toAll([&](VoiceId v, float) { backend_.setDistances(v, params_.minDistance, params_.maxDistance); });
}

void AudioSource::setPosition(glm::vec3 position) {
  if (position == params_.position) return;
  params_.position = position;
  toAll([&](VoiceId v, float) { backend_.setPosition(v, position); });
}

void AudioSource::play() {
  if (!clip_) return;
  // The wait is measured from the position at this moment; a later setPosition moves the voice but
  // not that origin.
  pool_.startWhenHeard(voice(), params_.position);
}

VoiceId AudioSource::playOneShot(const SoundClipPtr& clip, float volumeScale) {
  if (volumeScale < 0.0f) volumeScale = 0.0f;
  VoiceParams p = params_;
  p.volume = params_.volume * volumeScale;
  return pool_.play(clip, p, owner_, volumeScale);
}

void AudioSource::stop() {
  if (voice_ != kNoVoice) {
    pool_.cancelStart(voice_);
    backend_.stop(voice_);
  }
  pool_.stopOwner(owner_);
}

bool AudioSource::isPlaying() const {
  // A travelling voice is stopped as far as the backend knows, so the pool is asked too.
  return voice_ != kNoVoice && (backend_.isPlaying(voice_) || pool_.isTravelling(voice_));
}

bool AudioSource::isPlayingOneShots() const { return pool_.anyPlaying(owner_); }

}  // namespace fw
