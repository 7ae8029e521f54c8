#pragma once
// Helpers shared by the audio tests: tiny synthetic clips and level measurements.
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/audio/sound_clip.h"

namespace fw::test {

// A clip of `seconds` of a sine at `hz` with amplitude `amp`.
SoundClipPtr sineClip(double seconds, float hz = 1000.0f, float amp = 0.5f, const char* name = "sine");

// RMS of one channel (0 left, 1 right) of interleaved stereo over frames [begin, end).
float channelRms(const std::vector<float>& stereo, int channel, std::size_t begin, std::size_t end);

inline double dB(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace fw::test
