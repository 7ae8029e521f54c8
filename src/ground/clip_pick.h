#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/core/random.h"

namespace fw {

// A random entry of a clip list (index from 0 up to the count, upper end excluded); empty when
// the list is empty, so a template with no clips stays silent instead of reading past the list.
inline SoundClipPtr pickClip(const std::vector<SoundClipPtr>& clips, Random& random) {
  if (clips.empty()) return nullptr;
  return clips[size_t(random.range(0, int(clips.size())))];
}

// Entry i of a clip list, or empty when the list is shorter.
inline SoundClipPtr clipAt(const std::vector<SoundClipPtr>& clips, size_t i) {
  return i < clips.size() ? clips[i] : nullptr;
}

}  // namespace fw
