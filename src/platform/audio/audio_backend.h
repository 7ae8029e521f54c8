#pragma once
// The audio layer's device-independent face: voices (one clip playing at a place, with volume,
// pitch, loop, spatial blend and rolloff distances), the listener, and the frame step. Gameplay
// sound sources sit on top of this; backends (null, OpenAL Soft) sit under it.
//
// Voice ids are generation-tagged: a destroyed voice's id stays invalid even after its slot is
// reused. Calls with an invalid id do nothing (queries answer "not playing"), as OpenAL does with
// a bad source name; nothing here throws.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/peak_limiter.h"
#include "platform/audio/sound_clip.h"
#include "platform/audio/spatial_mix.h"

namespace fw {

using VoiceId = uint32_t;
inline constexpr VoiceId kNoVoice = 0;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;

  // kNoVoice when the backend has no room for another voice.
  VoiceId createVoice();
  void destroyVoice(VoiceId id);
  bool isValid(VoiceId id) const { return slotOf(id) >= 0; }
  std::size_t voiceCount() const { return liveVoices_; }

  // Changing the clip stops the voice; the other settings apply at once, also while playing.
  void setClip(VoiceId id, SoundClipPtr clip);
  void setPosition(VoiceId id, glm::vec3 position);
  void setVolume(VoiceId id, float volume);
  void setPitch(VoiceId id, float pitch);
  void setLoop(VoiceId id, bool loop);
  void setSpatialBlend(VoiceId id, float blend);
  void setDistances(VoiceId id, float minDistance, float maxDistance);
  void setParams(VoiceId id, const VoiceParams& params);  // all of the above but the clip

  SoundClipPtr clip(VoiceId id) const;
  VoiceParams params(VoiceId id) const;  // defaults for an invalid id

  // Starts the clip from its beginning (restarting a playing voice). No clip: nothing plays.
  void play(VoiceId id);
  void stop(VoiceId id);
  bool isPlaying(VoiceId id) const;
  // Seconds into the clip of a playing voice (0 when stopped).
  double playbackOffset(VoiceId id) const;

  void setListener(const AudioListener& listener);
  const AudioListener& listener() const { return listener_; }
  // How the voice is heard from the listener right now (the same curve the device applies).
  VoiceMix mix(VoiceId id) const;

  // Playback follows the game's time scale: every voice's pitch, and with it its tempo, is
  // multiplied by `scale`. At 0 (paused) the voices all but stop and fade to silence over
  // kPauseFade seconds of real time, and fade back in when the game goes on. Once per frame,
  // before update().
  static constexpr float kPauseFade = 0.2f;
  void followTimeScale(float scale, float realDt);
  // What the device applies on top of each voice's own pitch and volume.
  float pitchScale() const { return pitchScale_; }
  float gainScale() const { return gainScale_; }

  // Once per frame, after the sources have been updated, with the frame time that really
  // passed. The null backend advances its voices' clocks by dt times their pitch; a real device plays on by itself; the loopback device advances only when its
  // frames are rendered, so an offline run calls renderFrames(frameClock.advance(dt)) after this.
  virtual void update(float dt) = 0;

  // Offline rendering. rendersOffline() is true when renderFrames produces what the voices play
  // (the loopback device); every other backend renders silence of the asked length, so a headless
  // run without a device still writes a sound track of the right duration. What is rendered has
  // passed the master bus's PeakLimiter, so it stays under full scale however many voices sum.
  virtual bool rendersOffline() const { return false; }
  void renderFrames(std::size_t frames, float* interleavedStereo);
  void renderFrames(std::size_t frames, int16_t* interleavedStereo);
  std::vector<float> renderFrames(std::size_t frames);
  std::vector<int16_t> renderFramesInt16(std::size_t frames);

 protected:
  enum Change : uint32_t {
    kClip = 1u << 0,
    kPosition = 1u << 1,
    kVolume = 1u << 2,
    kPitch = 1u << 3,
    kLoop = 1u << 4,
    kSpatial = 1u << 5,  // blend or distances
    kAll = 0xffu,
  };
  struct Voice {
    VoiceParams params;
    SoundClipPtr clip;
    uint16_t generation = 0;
    bool alive = false;
  };

  // Backend hooks, per slot. onCreateVoice may refuse (no device source left).
  virtual bool onCreateVoice(std::size_t slot) = 0;
  virtual void onDestroyVoice(std::size_t slot) = 0;
  virtual void onVoiceChanged(std::size_t slot, uint32_t changes) = 0;
  virtual void onPlay(std::size_t slot) = 0;
  virtual void onStop(std::size_t slot) = 0;
  virtual bool slotPlaying(std::size_t slot) const = 0;
  virtual double slotOffset(std::size_t slot) const = 0;
  virtual void onListenerChanged() {}
  virtual void renderSlice(std::size_t frames, float* interleavedStereo);  // default: silence

  const Voice& voiceAt(std::size_t slot) const { return voices_[slot]; }
  std::size_t slotCount() const { return voices_.size(); }

 private:
  int slotOf(VoiceId id) const;
  void renderBus(std::size_t frames, float* interleavedStereo);  // renderSlice, then the limiter
  template <typename Edit>
  void edit(VoiceId id, uint32_t what, Edit&& apply);  // apply(params&), sanitise, notify if changed

  std::vector<Voice> voices_;
  std::vector<std::size_t> freeSlots_;
  std::size_t liveVoices_ = 0;
  AudioListener listener_;
  float pitchScale_ = 1.0f;
  float gainScale_ = 1.0f;
  PeakLimiter limiter_;
};

// Turns frame times into whole output frames without drift: the frames rendered after any number
// of steps are the run's elapsed time × 48000, rounded, so 1/60 s frames render 800 each.
class AudioFrameClock {
 public:
  std::size_t advance(double dt);
  uint64_t frames() const { return frames_; }
  double seconds() const { return time_; }

 private:
  double time_ = 0.0;
  uint64_t frames_ = 0;
};

}  // namespace fw
