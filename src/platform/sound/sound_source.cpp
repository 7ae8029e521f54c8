/*
 * Plays clips for a scene node by pushing the component's public fields into an AudioSource that
 * is made on first use. Both play calls sync the fields before they start a sound, and stepAudio
 * repeats that sync once per frame, so a field changed during play takes effect by the next audio
 * step.
 */
#include "platform/sound/sound_source.h"

#include "platform/graphics/camera.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/sound/audio_service.h"

namespace fw {

SoundSource::SoundSource() = default;
SoundSource::~SoundSource() = default;

void SoundSource::reflect(TypeBuilder<SoundSource>& t) {
  t.base<Component>();
  t.field("clip", &SoundSource::clip);
  t.field("volume", &SoundSource::volume);
  t.field("pitch", &SoundSource::pitch);
  t.field("loop", &SoundSource::loop);
  t.field("spatialBlend", &SoundSource::spatialBlend);
  t.field("minDistance", &SoundSource::minDistance);
  t.field("maxDistance", &SoundSource::maxDistance);
  t.field("playOnAwake", &SoundSource::playOnAwake);
  t.method("Play", &SoundSource::play);
  t.method("Stop", &SoundSource::stop);
}

// Made on demand, since the backend and pool come from the world's service; sources that never
// play hold nothing.
AudioSource& SoundSource::source() {
  if (!source_) {
    AudioService& audio = AudioService::of(world());
    source_ = std::make_unique<AudioSource>(audio.backend(), audio.pool());
  }
  return *source_;
}

void SoundSource::sync() {
  AudioSource& s = source();
  // Sync runs every frame, so the clip is handed over only when it has changed.
  if (s.clip() != clip) s.setClip(clip);
  s.setVolume(volume);
  s.setPitch(pitch);
  s.setLoop(loop);
  s.setSpatialBlend(spatialBlend);
  s.setMinDistance(minDistance);
  s.setMaxDistance(maxDistance);
  s.setPosition(node().position());
}

void SoundSource::play() {
  sync();
  source().play();
  // Tested first so that the JSON and the node path are built only when a sink is set.
  if (world().tracing())
    world().trace("sound", {{"clip", clip ? clip->name : ""}, {"path", node().path()}, {"once", false}});
}

void SoundSource::playOneShot(const SoundClipPtr& c, float volumeScale) {
  if (!c) return;
  sync();
  source().playOneShot(c, volumeScale);
  if (world().tracing()) world().trace("sound", {{"clip", c->name}, {"path", node().path()}, {"once", true}});
}

void SoundSource::stop() {
  // Uses the pointer directly, because source() would create a voice just to stop it.
  if (source_) source_->stop();
}

bool SoundSource::isPlaying() const { return source_ && source_->isPlaying(); }

void SoundSource::start() {
  if (playOnAwake) play();
}

void SoundSource::onDestroy() { source_.reset(); }

void stepAudio(World& world) {
  AudioService& audio = AudioService::of(world);
  // With no active camera the listener keeps its last pose.
  if (const Camera* cam = activeCamera(world)) {
    AudioListener l = audio.backend().listener();
    l.position = cam->node().position();
    l.forward = cam->node().forward();
    l.up = cam->node().up();
    audio.backend().setListener(l);
  }
  // The hasVoice test matters: sync would otherwise create an AudioSource for every silent
  // component.
  for (SoundSource* s : world.componentsOf<SoundSource>())
    if (s->hasVoice()) s->sync();
  // Sound travels in game time; the device plays in real time at the game's pace.
  audio.pool().update(world.clock().dt());
  audio.backend().followTimeScale(float(world.clock().timeScale()), world.clock().unscaledDt());
  audio.backend().update(world.clock().unscaledDt());
}

}  // namespace fw
