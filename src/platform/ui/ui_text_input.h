#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/event.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_text.h"

namespace fw {

// A one-line text field. A press selects it for editing; typed text reaches it through the
// event system (textInput, backspace, submit). Losing the selection, by submitting or by a
// press elsewhere, ends the edit: `onEndEdit` is raised, then the run-time listeners with the
// text. `textComponent` shows the text and `placeholder` is shown while it is empty. Text cut at
// the limit shows an ellipsis after it until the text gets shorter, so the cut is seen.
class UiTextInput : public Selectable {
  FW_COMPONENT(UiTextInput)
 public:
  std::string text;
  int characterLimit = 0;  // in characters (code points); 0: no limit
  Ref<UiText> textComponent;
  Ref<UiText> placeholder;
  Event onEndEdit;

  void addEndEditListener(std::function<void(const std::string&)> listener) {
    endEditListeners_.push_back(std::move(listener));
  }
  // Sets the text (cut to the limit) without ending an edit.
  void setText(const std::string& value);
  // Adds typed text; control characters are dropped and the limit holds.
  void append(const std::string& utf8);
  // Removes the last character (a whole UTF-8 sequence).
  void backspace();
  // Called by the event system when the field loses the selection.
  void endEdit();
  bool isFocused() const;
  // Typed or set text was cut at the limit.
  bool wasCut() const { return cut_; }

  void start() override;

 private:
  void refresh();
  bool cut_ = false;
  std::vector<std::function<void(const std::string&)>> endEditListeners_;
};

}  // namespace fw
