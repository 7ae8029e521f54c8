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
}

}  // namespace fw
