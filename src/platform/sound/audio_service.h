#pragma once
#include <memory>

#include "platform/audio/audio_backend.h"
#include "platform/audio/one_shot_pool.h"

namespace fw {

class World;

// The world's audio: a backend (a device, the offline loopback or the silent one) and the
// shared pool of one-shot voices.
class AudioService {
 public:
  // Scene units are metres: sounds reach the listener at 343 units per second.
  static constexpr float kSpeedOfSound = 343.0f;

  explicit AudioService(std::unique_ptr<AudioBackend> backend);
  ~AudioService();
  AudioBackend& backend() { return *backend_; }
  OneShotPool& pool() { return *pool_; }

  // The world's service, or a silent one made on first use so that sound sources always work.
  static AudioService& of(World& world);

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::unique_ptr<OneShotPool> pool_;
};

}  // namespace fw
