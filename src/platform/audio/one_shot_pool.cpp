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
    if (!backend_.isPlaying(e.voice)) {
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
    slot = &*std::min_element(entries_.begin(), entries_.end(),
                              [](const Entry& a, const Entry& b) { return a.serial < b.serial; });
    ++stolen_;
  }
  VoiceParams p = params;
  p.loop = false;
  backend_.setClip(slot->voice, clip);
  backend_.setParams(slot->voice, p);
  backend_.play(slot->voice);
  slot->owner = owner;
  slot->serial = ++serial_;
  slot->scale = scale;
  return slot->voice;
}

void OneShotPool::stopOwner(uint64_t owner) {
  for (Entry& e : entries_) {
    if (e.owner != owner) continue;
    backend_.stop(e.voice);
    e.owner = 0;
  }
}

bool OneShotPool::anyPlaying(uint64_t owner) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.owner == owner && backend_.isPlaying(e.voice); });
}

std::size_t OneShotPool::playingCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return backend_.isPlaying(e.voice); }));
}

}  // namespace fw
