#pragma once
// A texture's mip chain made on the CPU, so that the driver only copies levels in: a software
// rasteriser builds mipmaps by compiling and running a blit program, which cost the first frame
// more than making every level here on a worker thread. Levels halve each side (at least one
// pixel) down to 1 x 1, each texel the average of the 2 x 2 (or 2 x 1) texels above it; colour
// is averaged as light, in linear space, for sRGB textures, and alpha always linearly.
#include <vector>

#include "platform/render/image.h"

namespace fw {

struct MipChain {
  std::vector<Image> levels;  // levels[0] is the picture itself

  bool empty() const { return levels.empty() || levels.front().empty(); }
  const Image& base() const { return levels.front(); }
};

// The next level down: each side halved (odd sides round down, never below 1).
Image halveImage(const Image& source, bool srgb);
// `base` and every level below it, down to 1 x 1. An empty picture gives an empty chain.
MipChain makeMipChain(Image base, bool srgb);

}  // namespace fw
