/*
 * Turns two font files into one greyscale distance-field texture plus the metrics needed to lay
 * out text with it. Loading first looks in the disk cache under a key made of both files' paths
 * and bytes, and bakes only when that gives no usable atlas. Baking runs one face after the other
 * through a shared shelf packer, so the second face continues where the first stopped. Texture
 * coordinates stay in texels until both faces are packed and the height is final, then are
 * normalised once. Lookups afterwards only read the finished tables.
 */
#include "platform/render/font_atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/core/threads.h"
#include "platform/render/render_log.h"

namespace fw {
namespace {

// An unreadable file and an empty one both give an empty vector, which bakeFace reports as a load
// error.
std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The left code point takes the high half, so order matters: (0x41, 0x56) gives
// 0x0000004100000056, a different key from (0x56, 0x41). decode() rebuilds the same layout.
uint64_t kernKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

}  // namespace

const std::vector<uint32_t>& atlasCodepoints() {
  static const std::vector<uint32_t> cps = [] {
    std::vector<uint32_t> v;
    for (uint32_t c = 32; c < 127; ++c) v.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) v.push_back(c);
    for (uint32_t c = 0x410; c < 0x450; ++c) v.push_back(c);  // Cyrillic А..я
    // The first two are Ё and ё, which lie outside the contiguous Cyrillic range above.
    for (uint32_t c : {0x401u, 0x451u, 0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u,
                       0x20ACu, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2606u, 0x2713u, 0x2715u, 0x25B6u})
      v.push_back(c);
    return v;
  }();
  return cps;
}

std::string FontAtlas::defaultFontDir() {
  const char* dir = std::getenv("FW_FONT_DIR");
  return dir && *dir ? std::string(dir) : std::string("/usr/share/fonts/truetype/dejavu");
}

const FontAtlas& FontAtlas::defaultAtlas(const DiskCache& cache) {
  // Initialised once, so the cache passed to the first call is the one used; later calls ignore
  // theirs.
  static const FontAtlas atlas =
      load(defaultFontDir() + "/DejaVuSans.ttf", defaultFontDir() + "/DejaVuSans-Bold.ttf", cache);
  return atlas;
}

FontAtlas FontAtlas::load(const std::string& regularPath, const std::string& boldPath, const DiskCache& cache) {
  if (!cache.enabled()) return FontAtlas(regularPath, boldPath);
  // Kept by the bytes of both font files: other versions of the fonts are baked anew. A miss
  // bakes from the same bytes, so what is kept is what its key names.
  const FontFile regular{regularPath, readFile(regularPath)}, bold{boldPath, readFile(boldPath)};
  CacheWriter w;
  w.text(regular.path);
  w.text(std::string(regular.bytes.begin(), regular.bytes.end()));
  w.text(bold.path);
  w.text(std::string(bold.bytes.begin(), bold.bytes.end()));
  const std::vector<uint8_t> bytes = w.take();
  const std::string inputs(bytes.begin(), bytes.end());
  // An entry that decode() rejects counts as a miss and falls through to baking.
  if (std::optional<std::vector<uint8_t>> kept = cache.read("glyphs", inputs))
    if (std::optional<FontAtlas> read = decode(*kept)) return std::move(*read);
  FontAtlas baked(regular, bold, kBakeSize, kSpread);
  // A failed bake is not stored, so a later run tries the fonts again.
  if (baked.ok()) cache.write("glyphs", inputs, baked.encode());
  return baked;
}

// The field order here is the format: decode() must read the same sequence. Glyphs and pairs come
// out in hash-map order, which is harmless because each carries its own key.
std::vector<uint8_t> FontAtlas::encode() const {
  CacheWriter w;
  w.i32(width_);
  w.i32(height_);
  w.f32(bakeSize_);
  w.i32(spread_);
  w.bytes(pixels_);
  for (const FaceData& face : faces_) {
    w.f32(face.ascent);
    w.f32(face.descent);
    w.f32(face.lineGap);
    w.u32(uint32_t(face.glyphs.size()));
    for (const auto& [cp, g] : face.glyphs) {
      w.u32(cp);
      for (float v : {g.uvMin.x, g.uvMin.y, g.uvMax.x, g.uvMax.y, g.offset.x, g.offset.y, g.size.x, g.size.y, g.advance})
        w.f32(v);
    }
    w.u32(uint32_t(face.kern.size()));
    for (const auto& [pair, k] : face.kern) {
      w.u32(uint32_t(pair >> 32));
      w.u32(uint32_t(pair));
      w.f32(k);
    }
  }
  return w.take();
}

std::optional<FontAtlas> FontAtlas::decode(std::span<const uint8_t> bytes) {
  CacheReader r(bytes);
  FontAtlas atlas;
  atlas.width_ = r.i32();
  atlas.height_ = r.i32();
  atlas.bakeSize_ = r.f32();
  atlas.spread_ = r.i32();
  // Checked before the product is used as a pixel count, which bounds it to 4096 * 4096 bytes.
  if (atlas.width_ <= 0 || atlas.height_ <= 0 || atlas.width_ > 4096 || atlas.height_ > 4096) return std::nullopt;
  const std::span<const uint8_t> pixels = r.bytes(size_t(atlas.width_) * size_t(atlas.height_));
  atlas.pixels_.assign(pixels.begin(), pixels.end());
  for (FaceData& face : atlas.faces_) {
    face.ascent = r.f32();
    face.descent = r.f32();
    face.lineGap = r.f32();
    const uint32_t glyphs = r.u32();
    // Testing r.ok() each round stops a damaged count from driving the loop on after a read has
    // failed.
    for (uint32_t i = 0; i < glyphs && r.ok(); ++i) {
      const uint32_t cp = r.u32();
      Glyph g;
      for (float* v : {&g.uvMin.x, &g.uvMin.y, &g.uvMax.x, &g.uvMax.y, &g.offset.x, &g.offset.y, &g.size.x, &g.size.y,
                       &g.advance})
        *v = r.f32();
      face.glyphs[cp] = g;
    }
    const uint32_t pairs = r.u32();
    for (uint32_t i = 0; i < pairs && r.ok(); ++i) {
      const uint64_t left = r.u32(), right = r.u32();
      const float k = r.f32();
      face.kern[(left << 32) | right] = k;
    }
  }
  if (!r.atEnd()) return std::nullopt;
  atlas.ok_ = true;
  return atlas;
}

FontAtlas::FontAtlas(const std::string& regularPath, const std::string& boldPath, float bakeSize, int spread)
    : FontAtlas(FontFile{regularPath, readFile(regularPath)}, FontFile{boldPath, readFile(boldPath)}, bakeSize,
                spread) {}

FontAtlas::FontAtlas(const FontFile& regularFont, const FontFile& boldFont, float bakeSize, int spread)
    : bakeSize_(bakeSize), spread_(spread) {
  pixels_.assign(static_cast<size_t>(width_) * 512, 0);
  height_ = 512;
  const bool regular = bakeFace(Regular, regularFont);
  const bool bold = bakeFace(Bold, boldFont);
  // Copies metrics and texel coordinates, so both faces point at the same pixels. error() still
  // names the bold file although ok() is true.
  if (!bold && regular) faces_[Bold] = faces_[Regular];  // bold text falls back to regular
  ok_ = regular;
  // Trim the atlas to the rows in use (rounded to a power of two for older GPUs).
  int used = penY_ + shelfHeight_;
  int h = 64;
  while (h < used) h *= 2;
  // Rows are stored top to bottom at a fixed width, so cutting the tail leaves the kept glyphs in
  // place. With 200 rows in use h becomes 256 and the sheet shrinks; with 300 it becomes 512 and
  // stays.
  if (h < height_) {
    pixels_.resize(static_cast<size_t>(width_) * h);
    height_ = h;
  }
  // Has to follow the trim: dividing by a height that later changed would shift every v
  // coordinate.
  for (auto& face : faces_)
    for (auto& [cp, g] : face.glyphs) {
      g.uvMin /= glm::vec2(width_, height_);
      g.uvMax /= glm::vec2(width_, height_);
    }
  if (!ok_) render::logError("font atlas: " + error_ + " (install fonts-dejavu-core or set FW_FONT_DIR)");
}

bool FontAtlas::bakeFace(Face face, const FontFile& font) {
  const std::vector<unsigned char>& data = font.bytes;
  stbtt_fontinfo info;
  if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    if (!error_.empty()) error_ += "; ";
    error_ += "cannot load font " + font.path;
    return false;
  }
  FaceData& fd = faces_[face];
  // Font units to bake pixels: with 2048 units per em and a bake size of 40, an advance of 1024
  // becomes 20 pixels.
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, bakeSize_);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  fd.ascent = asc * scale;
  fd.descent = desc * scale;
  fd.lineGap = gap * scale;
  const unsigned char onEdge = 128;
  // With a spread of 5 this is 25.6 per pixel: 2 pixels outside the edge gives about 77, and 5
  // pixels outside reaches 0.
  const float distScale = 128.0f / spread_;  // full byte range spans `spread` pixels each side

  // Distance fields are slow to make (each pixel against each outline edge), so they are made
  // on several threads; packing them afterwards stays in code-point order, so the atlas is the
  // same whatever the thread count.
  struct Baked {
    int index = 0, advance = 0, w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = nullptr;
  };
  const std::vector<uint32_t>& cps = atlasCodepoints();
  std::vector<Baked> baked(cps.size());
  // Each task writes only its own slot of `baked`, so the tasks need no lock.
  parallelFor(cps.size(), 8, [&](size_t i) {
    Baked& b = baked[i];
    b.index = stbtt_FindGlyphIndex(&info, static_cast<int>(cps[i]));
    // Index 0 means the font lacks the code point; leaving it out lets glyph() fall back to '?'.
    // Space is exempt so that it keeps an advance.
    if (b.index == 0 && cps[i] != 32) return;
    int lsb = 0;
    stbtt_GetGlyphHMetrics(&info, b.index, &b.advance, &lsb);
    b.sdf = stbtt_GetGlyphSDF(&info, scale, b.index, spread_, onEdge, distScale, &b.w, &b.h, &b.xoff, &b.yoff);
  });

  for (size_t i = 0; i < cps.size(); ++i) {
    Baked& b = baked[i];
    if (b.index == 0 && cps[i] != 32) continue;
    Glyph g;
    g.advance = b.advance * scale;
    if (b.sdf && b.w > 0 && b.h > 0) {
      // The extra texel keeps neighbours apart when the texture is filtered. At pen 1000 a glyph
      // 30 wide needs 1031 of 1024 columns, so it opens a new shelf.
      if (penX_ + b.w + 1 > width_) {
        penX_ = 0;
        penY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
      }
      // Doubling the height appends empty rows and moves nothing already packed: a glyph 40 high
      // at row 500 needs 541, so 512 becomes 1024.
      while (penY_ + b.h + 1 > height_) {
        height_ *= 2;
        pixels_.resize(static_cast<size_t>(width_) * height_, 0);
      }
      for (int y = 0; y < b.h; ++y)
        std::copy(b.sdf + y * b.w, b.sdf + (y + 1) * b.w, &pixels_[static_cast<size_t>(penY_ + y) * width_ + penX_]);
      g.uvMin = glm::vec2(penX_, penY_);
      g.uvMax = glm::vec2(penX_ + b.w, penY_ + b.h);
      g.offset = glm::vec2(b.xoff, b.yoff);
      g.size = glm::vec2(b.w, b.h);
      penX_ += b.w + 1;
      shelfHeight_ = std::max(shelfHeight_, b.h);
    }
    if (b.sdf) stbtt_FreeSDF(b.sdf, nullptr);
    // Stored even without a bitmap: a space has zero size but still moves the pen.
    fd.glyphs[cps[i]] = g;
  }
  // Kerning for printable ASCII pairs: where it shows most ("AV", "To") and cheap to hold.
  for (uint32_t a = 33; a < 127; ++a)
    for (uint32_t b = 33; b < 127; ++b) {
      // Zero pairs are left out, since kerning() already answers 0 for a missing one.
      const int k = stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b));
      if (k != 0) fd.kern[kernKey(a, b)] = k * scale;
    }
  return true;
}

// The pointer refers into this atlas's own map, so it must not outlive the atlas. It is null when
// the face holds neither the code point nor '?'.
const Glyph* FontAtlas::glyph(Face face, uint32_t codepoint) const {
  const auto& glyphs = faces_[face].glyphs;
  auto it = glyphs.find(codepoint);
  if (it != glyphs.end()) return &it->second;
  it = glyphs.find('?');
  return it != glyphs.end() ? &it->second : nullptr;
}

// The result is in bake pixels, like the advances, so both scale by the same factor.
float FontAtlas::kerning(Face face, uint32_t left, uint32_t right) const {
  const auto& kern = faces_[face].kern;
  auto it = kern.find(kernKey(left, right));
  return it != kern.end() ? it->second : 0.0f;
}

}  // namespace fw
