#pragma once
// Picks the backend for a run and falls back cleanly: a windowed run asks for the device, a
// headless run for offline rendering; when OpenAL cannot give either, the run goes on with the
// null backend (same voice timing, silence) and the message says why.
#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"

namespace fw {

enum class AudioOutput {
  Device,   // the default output device (windowed runs)
  Offline,  // OpenAL Soft loopback: rendered by renderFrames (headless runs)
  None,     // the null backend, by choice
};

struct AudioBackendChoice {
  std::unique_ptr<AudioBackend> backend;  // never null
  std::string message;                    // one line for the log: what is used, or why not
  bool fellBack = false;                  // the wanted output could not be had
};

AudioBackendChoice createAudioBackend(AudioOutput output, int maxVoices = 256);

}  // namespace fw
