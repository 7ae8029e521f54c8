#include "platform/render/mip_chain.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fw {
namespace {

double srgbToLinear(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }

// sRGB bytes as linear light, and the linear value from which each byte is the nearest
// encoding: a byte b encodes x when x >= kFromByte[b] and x < kFromByte[b + 1], which rounds
// exactly as encoding x and rounding would.
struct SrgbTables {
  std::array<float, 256> toLinear{};
  std::array<float, 256> lowestFor{};  // lowestFor[b]: the smallest linear value encoded as b
  SrgbTables() {
    for (int b = 0; b < 256; ++b) {
      toLinear[b] = float(srgbToLinear(b / 255.0));
      lowestFor[b] = b == 0 ? 0.0f : float(srgbToLinear((b - 0.5) / 255.0));
    }
  }
  uint8_t encode(float linear) const {
    // The last byte whose lowest value is at most `linear`.
    const auto it = std::upper_bound(lowestFor.begin() + 1, lowestFor.end(), linear);
    return uint8_t(it - lowestFor.begin() - 1);
  }
};

const SrgbTables& srgbTables() {
  static const SrgbTables tables;
  return tables;
}

}  // namespace

Image halveImage(const Image& source, bool srgb) {
  const int w = std::max(1, source.width / 2), h = std::max(1, source.height / 2);
  Image out(w, h);
  const SrgbTables& t = srgbTables();
  // A side of 1 is not halved: its texel is taken once, so the average is of 2 texels, not 4.
  const int stepX = source.width > 1 ? 1 : 0, stepY = source.height > 1 ? 1 : 0;
  const float share = 1.0f / float((stepX + 1) * (stepY + 1));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = 2 * x * stepX, sy = 2 * y * stepY;
      const uint8_t* a = source.pixel(sx, sy);
      const uint8_t* b = source.pixel(sx + stepX, sy);
      const uint8_t* c = source.pixel(sx, sy + stepY);
      const uint8_t* d = source.pixel(sx + stepX, sy + stepY);
      uint8_t* o = out.pixel(x, y);
      for (int ch = 0; ch < 4; ++ch) {
        if (srgb && ch < 3) {
          float sum = t.toLinear[a[ch]];
          if (stepX) sum += t.toLinear[b[ch]];
          if (stepY) sum += t.toLinear[c[ch]];
          if (stepX && stepY) sum += t.toLinear[d[ch]];
          o[ch] = t.encode(sum * share);
        } else {
          int sum = a[ch];
          if (stepX) sum += b[ch];
          if (stepY) sum += c[ch];
          if (stepX && stepY) sum += d[ch];
          o[ch] = uint8_t(std::lround(float(sum) * share));
        }
      }
    }
  return out;
}

MipChain makeMipChain(Image base, bool srgb) {
  MipChain chain;
  if (base.empty()) return chain;
  chain.levels.push_back(std::move(base));
  while (chain.levels.back().width > 1 || chain.levels.back().height > 1)
    chain.levels.push_back(halveImage(chain.levels.back(), srgb));
  return chain;
}

}  // namespace fw
