/*
 * Keeps the table of voices and passes changes on to the device through the on... hooks. Callers
 * hold ids, which slotOf() turns into table slots; a stale id makes a call do nothing or return a
 * default. Settings pass through edit(), which cleans them and drops those that change nothing.
 * Rendered sound goes through renderBus() and its limiter, and AudioFrameClock turns elapsed time
 * into a number of frames to render.
 */
#include "platform/audio/audio_backend.h"

#include <algorithm>
#include <cmath>

namespace fw {
namespace {

// An id holds slot + 1 in its low 16 bits, with 0 meaning no slot, so the count has to stay below
// 0x10000.
constexpr std::size_t kMaxSlots = 0xfffe;

// Non-finite values are replaced first because clamp lets NaN through. maxDistance is fixed after
// minDistance, on which it depends: a minimum of 5 with a maximum of 2 becomes 5 and 5.
VoiceParams sanitize(VoiceParams p) {
  p.volume = std::isfinite(p.volume) ? std::clamp(p.volume, 0.0f, 4.0f) : 0.0f;
  p.pitch = std::isfinite(p.pitch) ? std::clamp(p.pitch, 0.01f, 8.0f) : 1.0f;
  p.spatialBlend = std::isfinite(p.spatialBlend) ? std::clamp(p.spatialBlend, 0.0f, 1.0f) : 0.0f;
  p.minDistance = std::isfinite(p.minDistance) ? std::max(p.minDistance, 0.01f) : 1.0f;
  p.maxDistance = std::isfinite(p.maxDistance) ? std::max(p.maxDistance, p.minDistance) : p.minDistance;
  if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z))
    p.position = glm::vec3(0.0f);
  return p;
}

}  // namespace

// Splits an id into generation (high half) and slot + 1 (low half): 0x00030002 is index 1,
// generation 3. The generation must match, so an id kept after destroyVoice() does not reach the
// slot's next voice.
int AudioBackend::slotOf(VoiceId id) const {
  std::size_t slot = (id & 0xffffu);
  if (slot == 0 || slot > voices_.size()) return -1;
  const Voice& v = voices_[slot - 1];
  if (!v.alive || v.generation != (id >> 16)) return -1;
  return static_cast<int>(slot - 1);
}

VoiceId AudioBackend::createVoice() {
  std::size_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
  } else {
    if (voices_.size() >= kMaxSlots) return kNoVoice;
    slot = voices_.size();
  }
  // The device is asked before the table changes, so a refusal leaves both voices_ and freeSlots_
  // as they were.
  if (!onCreateVoice(slot)) return kNoVoice;
  if (slot == voices_.size()) {
    voices_.push_back(Voice{});
    voices_.back().generation = 1;
  } else {
    freeSlots_.pop_back();
  }
  Voice& v = voices_[slot];
  v.alive = true;
  v.params = VoiceParams{};
  v.clip = nullptr;
  ++liveVoices_;
  onVoiceChanged(slot, kAll);
  return (static_cast<VoiceId>(v.generation) << 16) | static_cast<VoiceId>(slot + 1);
}

void AudioBackend::destroyVoice(VoiceId id) {
  int s = slotOf(id);
  if (s < 0) return;
  onStop(s);
  onDestroyVoice(s);
  Voice& v = voices_[s];
  v.alive = false;
  v.clip = nullptr;
  // Moving the generation on makes old ids stale. It wraps from 0xffff to 1, skipping 0, so an id
  // could match again only after 65535 reuses of its slot.
  v.generation = static_cast<uint16_t>(v.generation == 0xffff ? 1 : v.generation + 1);
  freeSlots_.push_back(s);
  --liveVoices_;
}

void AudioBackend::setClip(VoiceId id, SoundClipPtr clip) {
  int s = slotOf(id);
  if (s < 0) return;
  // Playback of the old clip ends here and the new one does not start by itself; play() must
  // follow.
  onStop(s);
  voices_[s].clip = std::move(clip);
  onVoiceChanged(s, kClip);
}

// Applies one change to a copy of the settings, cleans the copy and compares it with what is
// stored. `what` tells the device which settings to refresh.
template <typename Edit>
void AudioBackend::edit(VoiceId id, uint32_t what, Edit&& apply) {
  int s = slotOf(id);
  if (s < 0) return;
  VoiceParams p = voices_[s].params;
  apply(p);
  p = sanitize(p);
  // Sources re-send their settings every frame; only real changes reach the device.
  if (p == voices_[s].params) return;
  voices_[s].params = p;
  onVoiceChanged(s, what);
}

void AudioBackend::setPosition(VoiceId id, glm::vec3 position) {
  edit(id, kPosition, [&](VoiceParams& p) { p.position = position; });
}

void AudioBackend::setVolume(VoiceId id, float volume) {
  edit(id, kVolume, [&](VoiceParams& p) { p.volume = volume; });
}

void AudioBackend::setPitch(VoiceId id, float pitch) {
  edit(id, kPitch, [&](VoiceParams& p) { p.pitch = pitch; });
}

void AudioBackend::setLoop(VoiceId id, bool loop) {
  edit(id, kLoop, [&](VoiceParams& p) { p.loop = loop; });
}

void AudioBackend::setSpatialBlend(VoiceId id, float blend) {
  edit(id, kSpatial | kVolume, [&](VoiceParams& p) { p.spatialBlend = blend; });
}

void AudioBackend::setDistances(VoiceId id, float minDistance, float maxDistance) {
  edit(id, kSpatial, [&](VoiceParams& p) {
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
  });
}

void AudioBackend::setParams(VoiceId id, const VoiceParams& params) {
  // The clip is not part of the settings and changes only through setClip(), so its flag is left
  // out.
  edit(id, kAll & ~kClip, [&](VoiceParams& p) { p = params; });
}

SoundClipPtr AudioBackend::clip(VoiceId id) const {
  int s = slotOf(id);
  return s < 0 ? nullptr : voices_[s].clip;
}

VoiceParams AudioBackend::params(VoiceId id) const {
  int s = slotOf(id);
  return s < 0 ? VoiceParams{} : voices_[s].params;
}

void AudioBackend::play(VoiceId id) {
  int s = slotOf(id);
  if (s < 0) return;
  // Stops first even when there is nothing to play, so a voice with no clip or an empty one ends
  // up silent.
  onStop(s);
  if (voices_[s].clip && voices_[s].clip->frameCount() > 0) onPlay(s);
}

void AudioBackend::stop(VoiceId id) {
  int s = slotOf(id);
  if (s >= 0) onStop(s);
}

bool AudioBackend::isPlaying(VoiceId id) const {
  int s = slotOf(id);
  return s >= 0 && slotPlaying(s);
}

double AudioBackend::playbackOffset(VoiceId id) const {
  int s = slotOf(id);
  // A result of 0 can mean the start of the clip, a stopped voice or a stale id; isPlaying() tells
  // them apart.
  return s >= 0 && slotPlaying(s) ? slotOffset(s) : 0.0;
}

// Makes voices follow the game's speed: the scale becomes a pitch factor, while the gain moves
// towards 1 when running and 0 when paused. At scale 0.5 pitch is 0.5 and the gain target 1; at 0
// pitch is 0.01 and the gain fades out.
void AudioBackend::followTimeScale(float scale, float realDt) {
  if (!std::isfinite(scale)) scale = 1.0f;
  // The lowest pitch a device takes: a paused voice holds its place, silent.
  constexpr float kStoppedPitch = 0.01f;
  const float pitch = std::clamp(scale, kStoppedPitch, 8.0f);
  const float target = scale > 0.0f ? 1.0f : 0.0f;
  // Real time is used because scaled time stands still in a pause. A full fade takes kPauseFade
  // seconds, so a frame a quarter that long moves the gain by 0.25.
  const float step = std::max(realDt, 0.0f) / kPauseFade;
  const float gain = gainScale_ < target ? std::min(target, gainScale_ + step) : std::max(target, gainScale_ - step);
  uint32_t changes = 0;
  if (pitch != pitchScale_) changes |= kPitch;
  if (gain != gainScale_) changes |= kVolume;
  pitchScale_ = pitch;
  gainScale_ = gain;
  if (!changes) return;
  for (std::size_t s = 0; s < voices_.size(); ++s)
    if (voices_[s].alive) onVoiceChanged(s, changes);
}

void AudioBackend::setListener(const AudioListener& listener) {
  listener_ = listener;
  onListenerChanged();
}

VoiceMix AudioBackend::mix(VoiceId id) const {
  int s = slotOf(id);
  if (s < 0) return VoiceMix{};
  // Uses only the voice's settings and the listener; the pitch and gain from followTimeScale() are
  // not included.
  return computeVoiceMix(voices_[s].params, listener_);
}

void AudioBackend::renderSlice(std::size_t frames, float* out) { std::fill(out, out + frames * 2, 0.0f); }

void AudioBackend::renderBus(std::size_t frames, float* out) {
  renderSlice(frames, out);
  limiter_.process(out, frames);
}

void AudioBackend::renderFrames(std::size_t frames, float* out) {
  if (frames > 0) renderBus(frames, out);
}

void AudioBackend::renderFrames(std::size_t frames, int16_t* out) {
  // Converted in slices so a long render needs only a small float buffer.
  constexpr std::size_t kSlice = 4096;
  float tmp[kSlice * 2];
  for (std::size_t done = 0; done < frames;) {
    // 10000 frames are rendered as 4096, 4096 and 1808. Each frame has two samples, hence the
    // factor of 2 in the offsets.
    std::size_t n = std::min(kSlice, frames - done);
    renderBus(n, tmp);
    for (std::size_t i = 0; i < n * 2; ++i)
      out[done * 2 + i] = static_cast<int16_t>(std::lrint(std::clamp(tmp[i], -1.0f, 1.0f) * 32767.0f));
    done += n;
  }
}

std::vector<float> AudioBackend::renderFrames(std::size_t frames) {
  std::vector<float> out(frames * 2);
  renderFrames(frames, out.data());
  return out;
}

std::vector<int16_t> AudioBackend::renderFramesInt16(std::size_t frames) {
  std::vector<int16_t> out(frames * 2);
  renderFrames(frames, out.data());
  return out;
}

std::size_t AudioFrameClock::advance(double dt) {
  // Written this way round so that NaN is turned away along with zero and negative steps; a NaN
  // added to time_ would stay there.
  if (!(dt > 0.0)) return 0;
  time_ += dt;
  // Rounds the total time, not each step, so fractions of a frame are not lost: steps worth 10.4
  // frames give 10, 11, 10, 11, 10, which is 52 after five.
  auto target = static_cast<uint64_t>(std::llround(time_ * kAudioSampleRate));
  std::size_t n = target > frames_ ? static_cast<std::size_t>(target - frames_) : 0;
  frames_ = std::max(frames_, target);
  return n;
}

}  // namespace fw
