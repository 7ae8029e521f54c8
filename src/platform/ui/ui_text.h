#pragma once
#include <string>

#include <glm/glm.hpp>

#include "platform/render/text_layout.h"
#include "platform/scene/component.h"

namespace fw {

// What a label does with a line wider than its rectangle.
enum class TextOverflow : uint8_t {
  Overflow = 0,  // runs past the edges
  Wrap = 1,      // breaks between words onto more lines
  Ellipsis = 2,  // is cut, with an ellipsis where it was cut
  KeepEnd = 3,   // is cut at its start, with an ellipsis there: a field shows what was typed last
};

// A text label in its rectangle: centred vertically, aligned horizontally by `align`.
// Labels let touches through unless they are made ray-cast targets.
class UiText : public Component {
  FW_COMPONENT(UiText)
 public:
  std::string text;
  glm::vec4 color{1.0f};
  float fontSize = 32.0f;  // reference units
  TextAlign align = TextAlign::Center;
  bool bold = false;
  bool raycastTarget = false;
  TextOverflow overflow = TextOverflow::Overflow;

  // The text as drawn in a rectangle `widthPixels` wide, with `layout` at the label's scale.
  std::string displayedText(const TextLayout& layout, float widthPixels) const;

 private:
  std::string keepEnd(const TextLayout& layout, float widthPixels) const;
};

}  // namespace fw
