/*
 * Chooses the sound output and hands back a usable backend: the null one on request, otherwise
 * OpenAL in device or loopback mode. If creating that fails, its error text goes into the message
 * and a null backend takes its place.
 */
#include "platform/audio/audio_backend_factory.h"

#include "platform/audio/null_audio_backend.h"
#include "platform/audio/openal_audio_backend.h"

namespace fw {

AudioBackendChoice createAudioBackend(AudioOutput output, int maxVoices) {
  AudioBackendChoice c;
  if (output == AudioOutput::None) {
    c.backend = std::make_unique<NullAudioBackend>();
    c.message = "audio: null backend (no sound output requested)";
    return c;
  }
  OpenALAudioBackend::Options o;
  o.mode = output == AudioOutput::Offline ? OpenALAudioBackend::Mode::Loopback : OpenALAudioBackend::Mode::Device;
  o.maxVoices = maxVoices;
  std::string error;
  if (auto al = OpenALAudioBackend::create(o, error)) {
    // The description has to be read before the pointer is moved away.
    c.message = "audio: OpenAL Soft, " + al->deviceDescription();
    c.backend = std::move(al);
    return c;
  }
  c.backend = std::make_unique<NullAudioBackend>();
  c.fellBack = true;
  c.message = "audio: " + error + "; continuing without sound (null backend)";
  return c;
}

}  // namespace fw
