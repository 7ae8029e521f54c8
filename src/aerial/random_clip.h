#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/core/random.h"

namespace fw {

// One clip picked uniformly from the list; null for an empty list, which then plays nothing.
inline SoundClipPtr randomClip(Random& random, const std::vector<SoundClipPtr>& clips) {
  if (clips.empty()) return nullptr;
  return clips[size_t(random.range(0, int(clips.size())))];
}

}  // namespace fw
