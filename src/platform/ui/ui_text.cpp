/*
 * Registers a label's fields under their names and turns its stored text into the text to draw,
 * leaving the measuring to the layout passed in.
 */
#include "platform/ui/ui_text.h"

namespace fw {

void UiText::reflect(TypeBuilder<UiText>& t) {
  t.base<Component>();
  t.field("text", &UiText::text);
  t.field("color", &UiText::color);
  t.field("fontSize", &UiText::fontSize);
  t.field("align", &UiText::align);
  t.field("bold", &UiText::bold);
  t.field("raycastTarget", &UiText::raycastTarget);
  t.field("overflow", &UiText::overflow);
}

std::string UiText::displayedText(const TextLayout& layout, float widthPixels) const {
  switch (overflow) {
    case TextOverflow::Wrap:
      return layout.wrap(text, widthPixels, fontSize, bold);
    case TextOverflow::Ellipsis:
      return layout.ellipsize(text, widthPixels, fontSize, bold);
    case TextOverflow::Overflow:
      break;
  }
  // Text that may overflow is returned unchanged, whatever the width.
  return text;
}

}  // namespace fw
