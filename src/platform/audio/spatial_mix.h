#pragma once
// A voice's settings and the listener, and how loud a voice is, and where, for that listener:
// the one definition of rolloff and spatial blend that every backend follows (OpenAL computes
// the 3-D part itself with the same curve).
#include <glm/glm.hpp>

namespace fw {

// The ear: position and orientation in world space (Y up, Z forward, left-handed).
struct AudioListener {
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};
};

// Inverse-distance rolloff, clamped: 1 inside minDistance, minDistance / d beyond it, and no
// further fall past maxDistance (it stays at minDistance / maxDistance).
float distanceAttenuation(float distance, float minDistance, float maxDistance);

// Defaults are those of a fresh sound source in common engines: 2-D, full volume, 1 to 500 units.
struct VoiceParams {
  glm::vec3 position{0.0f};
  float volume = 1.0f;        // clamped to [0, 4]
  float pitch = 1.0f;         // playback-rate factor, clamped to [0.01, 8]
  bool loop = false;
  float spatialBlend = 0.0f;  // 0: 2-D, 1: fully 3-D; clamped to [0, 1]
  float minDistance = 1.0f;   // full volume within this distance; at least 0.01
  float maxDistance = 500.0f; // no further attenuation beyond; at least minDistance
  bool operator==(const VoiceParams&) const = default;
};

// A voice's loudness split the way a spatial blend b works: the 2-D part, (1 - b) × volume, is
// heard unpanned and unattenuated; the 3-D part, b × volume, is attenuated by distance and
// panned by direction.
struct VoiceMix {
  float gain2D = 0.0f;       // (1 - blend) × volume
  float gain3D = 0.0f;       // blend × volume, before distance
  float attenuation = 1.0f;  // distanceAttenuation of the 3-D part
  float pan = 0.0f;          // -1 left .. +1 right, of the 3-D part
  float total() const { return gain2D + gain3D * attenuation; }
  // Equal-power stereo gains of the whole voice, as a software mixer would apply them.
  float left() const;
  float right() const;
};

VoiceMix computeVoiceMix(const VoiceParams& voice, const AudioListener& listener);

}  // namespace fw
