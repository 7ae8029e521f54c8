/*
 * Holds a label's fields and works out the string to draw for its overflow mode, leaving the
 * stored text unchanged; measuring, wrapping and cutting at the end are left to the TextLayout
 * passed in.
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
    case TextOverflow::KeepEnd:
      return keepEnd(layout, widthPixels);
    case TextOverflow::Overflow:
      break;
  }
  return text;
}

std::string UiText::keepEnd(const TextLayout& layout, float widthPixels) const {
  if (layout.measure(text, fontSize, bold).x <= widthPixels) return text;
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  // Drops whole letters from the start until the rest fits after the ellipsis.
  const std::string_view all(text);
  // decodeUtf8() advances `i` past one letter, so the loop needs no increment and a cut never
  // splits a UTF-8 sequence. Each try measures the ellipsis together with the tail.
  for (size_t i = 0; i < all.size();) {
    decodeUtf8(all, i);
    std::string tail(kEllipsis);
    tail += all.substr(i);
    if (layout.measure(tail, fontSize, bold).x <= widthPixels) return tail;
  }
  // Reached when even the ellipsis alone is too wide; it is returned all the same.
  return std::string(kEllipsis);
}

}  // namespace fw
