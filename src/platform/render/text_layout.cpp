/*
 * Turns UTF-8 text into textured quads, and measures, wraps and shortens it by the same rules.
 * Widths come from lineWidth(), and layout() repeats its steps of kerning and advance while
 * placing glyphs, so the two must stay in step. Sizes in atlas units become pixels through s, the
 * scaled pixel size over the atlas's bake size. Without a usable atlas, measuring gives zero, text
 * comes back unchanged and no quads are added.
 */
#include "platform/render/text_layout.h"

#include <algorithm>

namespace fw {

// Reads the code point at i, which must be inside the text, and moves i past it. Malformed input
// gives U+FFFD, and i still moves by at least one byte, so the loops that call this always end.
uint32_t decodeUtf8(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t c = byte(i);
  int extra = 0;
  uint32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // i + extra is the index of the sequence's last byte.
  if (i + extra >= text.size()) {  // truncated sequence at the end
    i = text.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    // Stops at the offending byte without consuming it, so in E2 41 the letter A is still read
    // next.
    if ((byte(i + k) & 0xC0) != 0x80) {
      i += k;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 41 = 233, which is
    // U+00E9.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += extra + 1;
  return cp;
}

TextLayout::TextLayout(const FontAtlas& atlas, float scale) : atlas_(atlas), scale_(scale) {}

// A 1920 x 1080 frame against a reference of 720 gives 1.5; a size or reference that is not
// positive gives 1.
float TextLayout::screenScale(int width, int height, float referenceShortSide) {
  const int shortSide = std::min(width, height);
  return shortSide > 0 && referenceShortSide > 0 ? shortSide / referenceShortSide : 1.0f;
}

float TextLayout::lineWidth(std::string_view line, FontAtlas::Face face, float s) const {
  float pen = 0.0f;
  uint32_t prev = 0;
  for (size_t i = 0; i < line.size();) {
    const uint32_t cp = decodeUtf8(line, i);
    const Glyph* g = atlas_.glyph(face, cp);
    // A code point without a glyph takes no width and leaves prev alone, so its neighbours are
    // kerned as if adjacent.
    if (!g) continue;
    if (prev) pen += atlas_.kerning(face, prev, cp);
    pen += g->advance;
    prev = cp;
  }
  return pen * s;
}

glm::vec2 TextLayout::measure(std::string_view text, float pixelSize, bool bold, float lineSpacing) const {
  if (!atlas_.ok()) return glm::vec2(0.0f);
  const FontAtlas::Face face = bold ? FontAtlas::Bold : FontAtlas::Regular;
  const float s = pixelSize * scale_ / atlas_.bakeSize();
  float width = 0.0f;
  int lines = 1;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    // Empty text still counts as one line, and a trailing newline adds an empty one.
    width = std::max(width, lineWidth(text.substr(start, end == std::string_view::npos ? end : end - start), face, s));
    if (end == std::string_view::npos) break;
    start = end + 1;
    ++lines;
  }
  const float lineHeight = (atlas_.ascent(face) - atlas_.descent(face) + atlas_.lineGap(face)) * lineSpacing * s;
  // The line gap and spacing apply only between lines: ascent 30, descent -10, gap 4 and three
  // lines at scale and spacing 1 give 40 + 2 * 44 = 128.
  const float height = (atlas_.ascent(face) - atlas_.descent(face)) * s + (lines - 1) * lineHeight;
  return glm::vec2(width, height);
}

// Fills each line greedily, word by word, and keeps the newlines already in the text.
std::string TextLayout::wrap(std::string_view text, float maxWidth, float pixelSize, bool bold) const {
  if (!atlas_.ok()) return std::string(text);
  const FontAtlas::Face face = bold ? FontAtlas::Bold : FontAtlas::Regular;
  const float s = pixelSize * scale_ / atlas_.bakeSize();
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const std::string_view paragraph = text.substr(start, end == std::string_view::npos ? end : end - start);
    std::string line;
    size_t i = 0;
    while (i < paragraph.size()) {
      const size_t space = paragraph.find(' ', i);
      const std::string_view word = paragraph.substr(i, space == std::string_view::npos ? space : space - i);
      const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
      // The test for an empty line lets a word wider than maxWidth stand whole on its own line,
      // without a blank line before it.
      if (!line.empty() && lineWidth(candidate, face, s) > maxWidth) {
        out += line + "\n";
        line = std::string(word);
      } else {
        line = candidate;
      }
      if (space == std::string_view::npos) break;
      i = space + 1;
    }
    out += line;
    if (end == std::string_view::npos) break;
    out += "\n";
    start = end + 1;
  }
  return out;
}

std::string TextLayout::ellipsize(std::string_view text, float maxWidth, float pixelSize, bool bold) const {
  if (!atlas_.ok()) return std::string(text);
  const FontAtlas::Face face = bold ? FontAtlas::Bold : FontAtlas::Regular;
  const float s = pixelSize * scale_ / atlas_.bakeSize();
  if (lineWidth(text, face, s) <= maxWidth) return std::string(text);
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  // Cut at code-point boundaries only, dropping trailing blanks before the ellipsis.
  std::vector<size_t> cuts;
  for (size_t i = 0; i < text.size();) {
    decodeUtf8(text, i);
    cuts.push_back(i);
  }
  // Tries the longest head first, so the first that fits keeps the most text. If none fits, the
  // ellipsis is returned alone, even when it is wider than maxWidth.
  for (size_t k = cuts.size(); k-- > 0;) {
    std::string head(text.substr(0, cuts[k]));
    while (!head.empty() && head.back() == ' ') head.pop_back();
    head += kEllipsis;
    if (lineWidth(head, face, s) <= maxWidth) return head;
  }
  return std::string(kEllipsis);
}

TextBox TextLayout::layout(std::string_view text, glm::vec2 position, const TextStyle& style,
                           std::vector<UiQuad>& out) const {
  TextBox box{position, position};
  if (!atlas_.ok()) return box;
  const FontAtlas::Face face = style.bold ? FontAtlas::Bold : FontAtlas::Regular;
  const float s = style.pixelSize * scale_ / atlas_.bakeSize();
  const glm::vec2 size = measure(text, style.pixelSize, style.bold, style.lineSpacing);
  const float ascent = atlas_.ascent(face) * s;
  const float lineHeight = (atlas_.ascent(face) - atlas_.descent(face) + atlas_.lineGap(face)) * style.lineSpacing * s;

  // The top of the block, from the anchor.
  float top = position.y;
  if (style.anchor == TextAnchor::Middle) top -= size.y * 0.5f;
  else if (style.anchor == TextAnchor::Baseline) top -= ascent;
  else if (style.anchor == TextAnchor::Bottom) top -= size.y;
  float left = position.x;
  if (style.align == TextAlign::Center) left -= size.x * 0.5f;
  else if (style.align == TextAlign::Right) left -= size.x;
  // The box comes from the font's line metrics and advances, not from the quads, and leaves out
  // the shadow.
  box.min = glm::vec2(left, top);
  box.max = box.min + size;

  // out may already hold other quads; the shadow step must touch only those added from here on.
  const size_t firstQuad = out.size();
  float baseline = top + ascent;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    const float w = lineWidth(line, face, s);
    float pen = position.x;
    if (style.align == TextAlign::Center) pen -= w * 0.5f;
    else if (style.align == TextAlign::Right) pen -= w;
    uint32_t prev = 0;
    for (size_t i = 0; i < line.size();) {
      const uint32_t cp = decodeUtf8(line, i);
      const Glyph* g = atlas_.glyph(face, cp);
      if (!g) continue;
      if (prev) pen += atlas_.kerning(face, prev, cp) * s;
      // Glyphs without a picture, such as a space, move the pen but add no quad.
      if (g->size.x > 0.0f) {
        UiQuad q;
        q.min = glm::vec2(pen, baseline) + g->offset * s;
        q.max = q.min + g->size * s;
        q.uvMin = g->uvMin;
        q.uvMax = g->uvMax;
        q.color = style.color;
        q.texture.name = "font";
        out.push_back(std::move(q));
      }
      pen += g->advance * s;
      prev = cp;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
    baseline += lineHeight;
  }
  // The nudge is (1, 1.5) pixels up to a scaled size of 24 and grows in proportion beyond it: 48
  // gives (2, 3).
  if (style.shadow) {
    // The shadow goes first so the glyphs draw over it: a softened copy nudged down-right.
    const glm::vec2 nudge = glm::vec2(1.0f, 1.5f) * std::max(1.0f, style.pixelSize * scale_ / 24.0f);
    // Copied out first, because a vector's own range may not be inserted into itself.
    std::vector<UiQuad> shadow(out.begin() + static_cast<long>(firstQuad), out.end());
    for (UiQuad& q : shadow) {
      q.min += nudge;
      q.max += nudge;
      q.color = style.shadowColor;
      q.softness = 0.12f;
    }
    // All shadows go before all glyphs of this text, so no shadow covers a neighbouring letter.
    out.insert(out.begin() + static_cast<long>(firstQuad), shadow.begin(), shadow.end());
  }
  return box;
}

// Shorthand for layout() that leaves the rest of the style, such as anchor and shadow, at the
// TextStyle defaults.
TextBox TextLayout::add(std::vector<UiQuad>& out, std::string_view text, float pixelSize, glm::vec2 position,
                        TextAlign align, glm::vec4 color) const {
  TextStyle style;
  style.pixelSize = pixelSize;
  style.align = align;
  style.color = color;
  return layout(text, position, style, out);
}

}  // namespace fw
