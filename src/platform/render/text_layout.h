#pragma once
// Turns text into UiQuads on the "font" texture: UTF-8, several lines ('\n'), kerning,
// left/centre/right alignment, a choice of vertical anchor, optional soft shadow. Sizes are
// in reference pixels times the layout's scale, so one layout written for a 720-pixel-high
// screen reads the same on a phone or a 4K window (see screenScale). No GL here.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/draw_list.h"
#include "platform/render/font_atlas.h"

namespace fw {

enum class TextAlign : uint8_t { Left, Center, Right };
// Which part of the text block sits at the position's y.
enum class TextAnchor : uint8_t { Top, Middle, Baseline, Bottom };

struct TextStyle {
  float pixelSize = 24.0f;  // em size in reference pixels
  glm::vec4 color{1.0f};    // display RGBA
  TextAlign align = TextAlign::Left;
  TextAnchor anchor = TextAnchor::Top;
  bool bold = false;
  float lineSpacing = 1.0f;  // times the font's own line height
  bool shadow = false;       // soft dark copy under the glyphs, for text over bright skies
  glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.7f};
};

// The box a layout covers, in screen pixels.
struct TextBox {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
};

class TextLayout {
 public:
  explicit TextLayout(const FontAtlas& atlas = FontAtlas::defaultAtlas(), float scale = 1.0f);

  // Scale for a screen: its shorter side over the reference (720 pixels), so portrait phones
  // and landscape desktops get text of the same relative size.
  static float screenScale(int width, int height, float referenceShortSide = 720.0f);
  void setScale(float scale) { scale_ = scale; }
  float scale() const { return scale_; }

  // Width of the longest line and height of the block (first line's ascent to last line's
  // descent), in screen pixels.
  glm::vec2 measure(std::string_view text, float pixelSize, bool bold = false, float lineSpacing = 1.0f) const;

  // `text` with line breaks put between words so that no line is wider than `maxWidth` screen
  // pixels; a single word wider than that gets a line of its own. Given breaks stay.
  std::string wrap(std::string_view text, float maxWidth, float pixelSize, bool bold = false) const;
  // `text` cut to its longest start that fits `maxWidth` with an ellipsis after it; the text
  // itself when it fits.
  std::string ellipsize(std::string_view text, float maxWidth, float pixelSize, bool bold = false) const;

  // Appends the quads of `text` with its anchor point at `position`; returns the text's box.
  TextBox layout(std::string_view text, glm::vec2 position, const TextStyle& style, std::vector<UiQuad>& out) const;

  // The short form: (text, pixel size, position, alignment, colour), anchored at the top.
  TextBox add(std::vector<UiQuad>& out, std::string_view text, float pixelSize, glm::vec2 position,
              TextAlign align = TextAlign::Left, glm::vec4 color = glm::vec4(1.0f)) const;

 private:
  float lineWidth(std::string_view line, FontAtlas::Face face, float s) const;
  const FontAtlas& atlas_;
  float scale_;
};

// Decodes one UTF-8 code point from `text` at `i`, advancing `i`; bad bytes give U+FFFD.
uint32_t decodeUtf8(std::string_view text, size_t& i);

}  // namespace fw
