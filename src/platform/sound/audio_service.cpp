/*
 * Pairs an audio backend with the one-shot pool built on it, and gives each world one such
 * service, stored in the world the first time it is asked for.
 */
#include "platform/sound/audio_service.h"

#include "platform/audio/null_audio_backend.h"
#include "platform/scene/world.h"

namespace fw {

AudioService::AudioService(std::unique_ptr<AudioBackend> backend)
    : backend_(std::move(backend)), pool_(std::make_unique<OneShotPool>(*backend_)) {
  pool_->setSpeedOfSound(kSpeedOfSound);
}

// The pool was built over the backend, so it goes first.
AudioService::~AudioService() {
  pool_.reset();
  backend_.reset();
}

AudioService& AudioService::of(World& world) {
  if (AudioService* s = world.service<AudioService>()) return *s;
  auto s = std::make_shared<AudioService>(std::make_unique<NullAudioBackend>());
  world.setService(s);
  return *s;
}

}  // namespace fw
