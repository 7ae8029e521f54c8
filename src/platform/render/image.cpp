/*
 * Moves RGBA pictures between memory and disk, and resizes and compares them. Pixels are tightly
 * packed, four bytes each, and the loops rely on that when they index the byte vector directly.
 * Files go through the stb libraries, whose results are copied into vectors owned here. Failures
 * come back as false, an empty image or an unset sameSize, so callers must check before using a
 * result.
 */
#include "platform/render/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/render/render_log.h"

namespace fw {

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0 || rgba == nullptr) {
    render::logError("writePng(" + path + "): empty image");
    return false;
  }
  // Encoded in memory first, so that every byte written and the close itself are checked: a full
  // disk must not leave an empty file behind a reported success.
  std::vector<uint8_t> png;
  // The encoder hands its output to this callback, which appends it; if encoding fails, the vector
  // stays empty.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &png, width, height, 4, rgba, width * 4);
  if (png.empty()) {
    render::logError("writePng(" + path + "): encoding failed");
    return false;
  }
  // Cleared so that an error left by an earlier call is not reported as the cause here.
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Closing flushes what is still buffered, so a write error may show up only now.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    // Saved first, because logging may change errno.
    const int why = errno;
    render::logError("writePng: cannot write " + path + (why ? std::string(": ") + std::strerror(why) : ""));
    errno = why;  // for the caller's own message
    return false;
  }
  return true;
}

Image readImage(const std::string& path, std::string* error) {
  int w = 0, h = 0, n = 0;
  // The 4 asks for RGBA whatever the file holds; n receives the file's own channel count.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    if (error) *error = std::string("cannot read image ") + path + ": " + stbi_failure_reason();
    return {};
  }
  Image image(w, h);
  std::copy(data, data + static_cast<size_t>(w) * h * 4, image.rgba.begin());
  stbi_image_free(data);
  return image;
}

Image resizeImage(const Image& src, int width, int height) {
  Image dst(width, height);
  if (src.empty() || width <= 0 || height <= 0) return dst;
  // Source pixels per destination pixel. Going from 5 columns to 2 gives 2.5, so the destination
  // columns average source columns 0-1 and 2-4, with no fractional weights. Going from 2 to 4
  // repeats each column twice.
  const double sx = static_cast<double>(src.width) / width;
  const double sy = static_cast<double>(src.height) / height;
  for (int y = 0; y < height; ++y) {
    // Source rows covered by this destination row (at least one).
    int y0 = static_cast<int>(y * sy);
    int y1 = std::max(y0 + 1, std::min(src.height, static_cast<int>((y + 1) * sy)));
    for (int x = 0; x < width; ++x) {
      int x0 = static_cast<int>(x * sx);
      int x1 = std::max(x0 + 1, std::min(src.width, static_cast<int>((x + 1) * sx)));
      unsigned sum[4] = {0, 0, 0, 0};
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) {
          const uint8_t* p = src.pixel(xx, yy);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      uint8_t* d = dst.pixel(x, y);
      // Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1.
      for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return dst;
}

ImageDiff compareImages(const Image& a, const Image& b, int badThreshold) {
  ImageDiff diff;
  // Here every figure stays 0, as for a perfect match, so sameSize must be tested first.
  if (a.width != b.width || a.height != b.height || a.empty()) return diff;
  diff.sameSize = true;
  const size_t pixels = static_cast<size_t>(a.width) * a.height;
  uint64_t total = 0;
  size_t bad = 0;
  for (size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      int d = std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c]));
      total += static_cast<uint64_t>(d);
      worst = std::max(worst, d);
    }
    diff.maxChannel = std::max(diff.maxChannel, worst);
    // One pixel counts once, by its worst channel: differences 10, 0, 30 at threshold 24 add 40 to
    // the total and one bad pixel.
    if (worst > badThreshold) ++bad;
  }
  diff.meanAbs = static_cast<double>(total) / (pixels * 3.0);
  diff.badFraction = static_cast<double>(bad) / pixels;
  return diff;
}

Image diffImage(const Image& a, const Image& b, int gain) {
  Image out(a.width, a.height);
  if (a.width != b.width || a.height != b.height) return out;
  for (size_t i = 0; i < out.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c)
      out.rgba[i + c] = static_cast<uint8_t>(std::min(255, gain * std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]))));
    // Opaque, so the differences stay visible in a viewer.
    out.rgba[i + 3] = 255;
  }
  return out;
}

}  // namespace fw
