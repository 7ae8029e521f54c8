#pragma once
// An 8-bit RGBA picture in memory (row 0 at the top) and its PNG input and output. Frame
// captures, generated textures and contact sheets all use this one type.
#include <cstdint>
#include <string>
#include <vector>

namespace fw {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, row 0 at the top

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Writes 8-bit RGBA (row 0 at the top) as a PNG. Returns false (and logs why) on failure.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);
inline bool writePng(const std::string& path, const Image& image) {
  return writePng(path, image.width, image.height, image.rgba.data());
}

// Reads any PNG (or other stb_image format) as RGBA. Empty image, and *error set, on failure.
Image readImage(const std::string& path, std::string* error = nullptr);

// Area-average downscale (or nearest upscale where the target is larger) to width x height.
Image resizeImage(const Image& source, int width, int height);

// Differences between two pictures of the same size, for reference-image tests.
struct ImageDiff {
  bool sameSize = false;
  double meanAbs = 0.0;       // mean absolute channel difference over RGB, 0..255
  double badFraction = 0.0;   // fraction of pixels whose largest RGB difference exceeds the threshold
  int maxChannel = 0;         // largest single channel difference
};
ImageDiff compareImages(const Image& a, const Image& b, int badThreshold = 24);

// A picture of |a - b| scaled up, to look at when a reference test fails.
Image diffImage(const Image& a, const Image& b, int gain = 4);

}  // namespace fw
