#pragma once
// Glyphs of DejaVu Sans (regular and bold) baked once into one signed-distance-field atlas,
// so text stays sharp at any size and the same atlas serves every screen. The renderer shows
// it as the texture "font"; TextLayout reads the metrics. No GL here.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/disk_cache.h"

namespace fw {

struct Glyph {
  glm::vec2 uvMin{0.0f}, uvMax{0.0f};  // in the atlas, v down
  glm::vec2 offset{0.0f};              // top-left of the quad from the pen, in bake pixels (y down)
  glm::vec2 size{0.0f};                // quad size in bake pixels
  float advance = 0.0f;                // pen advance in bake pixels
};

class FontAtlas {
 public:
  enum Face : int { Regular = 0, Bold = 1 };

  // Bakes the given fonts. `bakeSize` is the em size in atlas pixels; glyphs carry a distance
  // field of `spread` pixels around their outline. Missing files leave that face empty and are
  // reported by ok() and error().
  static constexpr float kBakeSize = 40.0f;
  static constexpr int kSpread = 5;
  FontAtlas(const std::string& regularPath, const std::string& boldPath, float bakeSize = kBakeSize,
            int spread = kSpread);

  // The process-wide atlas from the system's DejaVu fonts (FW_FONT_DIR overrides the folder).
  // The first call makes it, through load() when given a cache.
  static const FontAtlas& defaultAtlas(const DiskCache& cache = {});
  // The atlas of two font files, read from the cache when it was baked from the same files
  // before, else baked (and kept there when it could be).
  static FontAtlas load(const std::string& regularPath, const std::string& boldPath, const DiskCache& cache);
  static std::string defaultFontDir();

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }  // one byte per texel, 128 = edge
  float bakeSize() const { return bakeSize_; }
  float spread() const { return static_cast<float>(spread_); }

  // Vertical metrics in bake pixels: ascent above the baseline (positive), descent below it
  // (negative) and the gap between lines.
  float ascent(Face face) const { return faces_[face].ascent; }
  float descent(Face face) const { return faces_[face].descent; }
  float lineGap(Face face) const { return faces_[face].lineGap; }

  // The glyph for a code point, or '?' for one the atlas does not hold (never null while ok()).
  const Glyph* glyph(Face face, uint32_t codepoint) const;
  float kerning(Face face, uint32_t left, uint32_t right) const;

 private:
  struct FaceData {
    std::unordered_map<uint32_t, Glyph> glyphs;
    std::unordered_map<uint64_t, float> kern;
    float ascent = 0, descent = 0, lineGap = 0;
  };
  // A font file's name (for messages) and its bytes, read once (empty when it cannot be read).
  struct FontFile {
    std::string path;
    std::vector<unsigned char> bytes;
  };
  FontAtlas() = default;
  FontAtlas(const FontFile& regular, const FontFile& bold, float bakeSize, int spread);
  bool bakeFace(Face face, const FontFile& font);
  // The atlas as cache bytes, and back (nullopt when the bytes are not an atlas).
  std::vector<uint8_t> encode() const;
  static std::optional<FontAtlas> decode(std::span<const uint8_t> bytes);

  FaceData faces_[2];
  std::vector<uint8_t> pixels_;
  int width_ = 1024, height_ = 0;
  float bakeSize_ = kBakeSize;
  int spread_ = kSpread;
  bool ok_ = false;
  std::string error_;
  // Shelf packer state.
  int penX_ = 0, penY_ = 0, shelfHeight_ = 0;
};

// The code points the atlas bakes: ASCII, Latin-1, Cyrillic and a few symbols.
const std::vector<uint32_t>& atlasCodepoints();

}  // namespace fw
