#pragma once
#include <string>

namespace fw {

// Text the user copies and pastes between the app and other programs. With a window (SDL's
// video running) it is the system clipboard; without one (headless runs, tests) the text stays
// in this object, so copy and paste still meet. In a web page, copies go to the system
// clipboard and pastes come from what the user last pasted into the page.
class Clipboard {
 public:
  // Empty when the clipboard holds no text.
  std::string text() const;
  // False when the system refused the text (it is then kept here all the same).
  bool setText(const std::string& text);

 private:
  std::string local_;
};

}  // namespace fw
