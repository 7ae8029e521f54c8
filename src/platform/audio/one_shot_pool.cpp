/*
 * Hands out a bounded set of backend voices to one-shots and delays starts by the time sound needs
 * to travel. play picks an entry, loads it and passes it to startWhenHeard, which either starts
 * the voice or adds a Travel that update moves on each frame. A waiting one-shot is recorded
 * twice, in travels_ and in its entry's travelling flag, and the two must change together.
 */
#include "platform/audio/one_shot_pool.h"

#include <algorithm>

namespace fw {

OneShotPool::OneShotPool(AudioBackend& backend, std::size_t maxVoices)
    : backend_(backend), max_(std::max<std::size_t>(1, maxVoices)) {}

OneShotPool::~OneShotPool() {
  for (const Entry& e : entries_) backend_.destroyVoice(e.voice);
}

VoiceId OneShotPool::play(const SoundClipPtr& clip, const VoiceParams& params, uint64_t owner, float scale) {
  if (!clip || clip->frameCount() == 0) return kNoVoice;
  Entry* slot = nullptr;
  for (Entry& e : entries_) {
    // A travelling voice is silent but taken; without this test its pending sound would be
    // overwritten.
    if (!e.travelling && !backend_.isPlaying(e.voice)) {
      slot = &e;
      break;
    }
  }
  if (!slot && entries_.size() < max_) {
    VoiceId v = backend_.createVoice();
    if (v != kNoVoice) {
      entries_.push_back(Entry{v});
      slot = &entries_.back();
    }
  }
  if (!slot) {
    if (entries_.empty()) return kNoVoice;  // the backend has no voice at all to give
    // No entry is free here, so the smallest serial is the oldest sound still playing or waiting.
    // This also happens below max_ when the backend refuses another voice.
    slot = &*std::min_element(entries_.begin(), entries_.end(),
                              [](const Entry& a, const Entry& b) { return a.serial < b.serial; });
    ++stolen_;
    cancelStart(slot->voice);
  }
  VoiceParams p = params;
  p.loop = false;
  backend_.setClip(slot->voice, clip);
  // The settings must be in place before startWhenHeard, which reads the spatial blend from the
  // voice.
  backend_.setParams(slot->voice, p);
  slot->owner = owner;
  slot->serial = ++serial_;
  slot->scale = scale;
  startWhenHeard(slot->voice, p.position);
  return slot->voice;
}

void OneShotPool::setTravelling(VoiceId voice, bool travelling) {
  for (Entry& e : entries_)
    if (e.voice == voice) e.travelling = travelling;
}

bool OneShotPool::arrived(const Travel& t) const {
  return t.distance >= glm::distance(backend_.listener().position, t.origin);
}

void OneShotPool::startWhenHeard(VoiceId voice, glm::vec3 origin) {
  cancelStart(voice);
  if (!backend_.isValid(voice)) return;
  Travel t{voice, origin, 0.0f};
  if (speedOfSound_ <= 0.0f || backend_.params(voice).spatialBlend <= 0.0f || arrived(t)) {
    backend_.play(voice);
    return;
  }
  // A reused or restarted voice may still be sounding, and it has to be silent while it waits.
  backend_.stop(voice);
  travels_.push_back(t);
  setTravelling(voice, true);
}

void OneShotPool::cancelStart(VoiceId voice) {
  auto it = std::find_if(travels_.begin(), travels_.end(), [&](const Travel& t) { return t.voice == voice; });
  if (it == travels_.end()) return;
  travels_.erase(it);
  setTravelling(voice, false);
}

bool OneShotPool::isTravelling(VoiceId voice) const {
  return std::any_of(travels_.begin(), travels_.end(), [&](const Travel& t) { return t.voice == voice; });
}

void OneShotPool::update(float dt) {
  for (size_t i = 0; i < travels_.size();) {
    Travel& t = travels_[i];
    // At speed 340 and dt 0.1, a listener 100 units away is reached on the third update (34, 68,
    // 102). The listener's current position counts, so moving away lengthens the wait.
    t.distance += speedOfSound_ * std::max(dt, 0.0f);
    if (!backend_.isValid(t.voice) || arrived(t)) {
      // Erasing invalidates t, so the id is copied first; i stays put because the next wait has
      // moved into its place.
      const VoiceId v = t.voice;
      travels_.erase(travels_.begin() + std::ptrdiff_t(i));
      setTravelling(v, false);
      backend_.play(v);
      continue;
    }
    ++i;
  }
}

void OneShotPool::stopOwner(uint64_t owner) {
  for (Entry& e : entries_) {
    if (e.owner != owner) continue;
    // Without this, a waiting start would still go off in a later update.
    cancelStart(e.voice);
    backend_.stop(e.voice);
    // Owner ids begin at 1, so 0 leaves the entry belonging to no source.
    e.owner = 0;
  }
}

bool OneShotPool::anyPlaying(uint64_t owner) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.owner == owner && (e.travelling || backend_.isPlaying(e.voice)); });
}

// Counts sounding voices only; those still travelling are left out, unlike in anyPlaying.
std::size_t OneShotPool::playingCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return backend_.isPlaying(e.voice); }));
}

}  // namespace fw
