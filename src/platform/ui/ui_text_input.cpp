/*
 * Edits the text of a one-line field as UTF-8, counting and removing characters rather than bytes.
 * `setText` empties the field and goes through `append`, so both obey the same limit and
 * control-character filter. Each change of the text ends in `refresh`, which pushes it to the
 * label and shows or hides the placeholder.
 */
#include "platform/ui/ui_text_input.h"

#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_event_system.h"

namespace fw {
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (char c : s)
    if (!isContinuationByte(c)) ++n;
  return n;
}

}  // namespace

void UiTextInput::reflect(TypeBuilder<UiTextInput>& t) {
  t.base<Selectable>();
  t.field("text", &UiTextInput::text);
  t.field("characterLimit", &UiTextInput::characterLimit);
  t.field("textComponent", &UiTextInput::textComponent);
  t.field("placeholder", &UiTextInput::placeholder);
  t.field("onEndEdit", &UiTextInput::onEndEdit);
}

void UiTextInput::start() { refresh(); }

void UiTextInput::setText(const std::string& value) {
  text.clear();
  // Must be reset before `append`, which can set it but does not clear it.
  cut_ = false;
  append(value);
}

void UiTextInput::append(const std::string& utf8) {
  size_t count = codePoints(text);
  for (size_t i = 0; i < utf8.size();) {
    // Takes a lead byte together with the continuation bytes after it, so the limit cannot split a
    // character: a two-byte letter counts as one.
    size_t len = 1;
    while (i + len < utf8.size() && isContinuationByte(utf8[i + len])) ++len;
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const bool control = lead < 0x20 || lead == 0x7F;
    if (!control) {
      if (characterLimit > 0 && count >= size_t(characterLimit)) {
        cut_ = true;
        break;
      }
      text.append(utf8, i, len);
      ++count;
    }
    i += len;
  }
  refresh();
}

void UiTextInput::backspace() {
  if (text.empty()) return;
  size_t cut = text.size() - 1;
  while (cut > 0 && isContinuationByte(text[cut])) --cut;
  text.erase(cut);
  cut_ = false;
  refresh();
}

void UiTextInput::endEdit() {
  onEndEdit.raise("onEndEdit", *this);
  // Runs over a copy, so a listener that adds another does not invalidate the loop.
  const auto listeners = endEditListeners_;
  for (const auto& l : listeners) l(text);
}

bool UiTextInput::isFocused() const {
  const UiEventSystem* events = world().service<UiEventSystem>();
  return events && events->focusedInput() == this;
}

void UiTextInput::refresh() {
  if (UiText* label = textComponent.get()) label->text = cut_ ? text + "\xE2\x80\xA6" : text;
  if (UiText* hint = placeholder.get()) hint->node().setActive(text.empty());
}

}  // namespace fw
