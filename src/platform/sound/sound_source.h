#pragma once
#include <memory>

#include "platform/audio/audio_source.h"
#include "platform/audio/sound_clip.h"
#include "platform/scene/component.h"

namespace fw {

template <>
struct FieldTraits<SoundClipPtr> {
  static void read(SoundClipPtr& v, const nlohmann::json& j, RefResolver& r) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) throw DataError("expected a sound clip name");
    v = std::static_pointer_cast<const SoundClip>(r.resolveAsset("clip", j.get<std::string>()));
  }
  static nlohmann::json write(const SoundClipPtr& v) { return v ? nlohmann::json(v->name) : nlohmann::json(); }
};

// A positional sound source on a node: one clip of its own (play, stop) and any number of
// overlapping one-shots. It follows its node every frame.
class SoundSource : public Component {
  FW_COMPONENT(SoundSource)
 public:
  SoundSource();
  ~SoundSource() override;

  SoundClipPtr clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  float spatialBlend = 1.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  bool playOnAwake = false;

  void play();
  void playOneShot(const SoundClipPtr& c, float volumeScale = 1.0f);
  void stop();
  bool isPlaying() const;
  // Whether this source has ever made a sound (and so holds a voice to keep in sync).
  bool hasVoice() const { return source_ != nullptr; }
  // Applies the fields to the playing sound and follows the node; called by the audio system
  // each frame, and at once by the operations above.
  void sync();

  void start() override;
  void onDestroy() override;

 private:
  AudioSource& source();
  std::unique_ptr<AudioSource> source_;
};

// Runs once per frame after the scheduler: moves the listener to the rendering camera, syncs
// every sound source and advances the backend.
void stepAudio(World& world);

}  // namespace fw
