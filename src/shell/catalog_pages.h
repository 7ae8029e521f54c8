#pragma once
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/ui/ui_scroll_rect.h"
#include "platform/ui/ui_text.h"

namespace fw {

// Shows the menu's one catalog while one of its sub-menus is open, turned to that sub-menu's
// first page: single items start at page 0, batteries further on, and a swipe goes through all.
// The header names the kind of the page in view (`Kinds`, one per sub-menu), and `Dots` shows
// one dot per page with the page in view lit; its first child is the dot that is repeated.
// `Hint` (the line that asks for a swipe to see more) shows on every page but the last.
class CatalogPages : public Component {
  FW_COMPONENT(CatalogPages)
 public:
  Ref<Node> Catalog;
  Ref<UiScrollRect> Scroll;
  std::vector<Ref<Node>> SubMenus;
  std::vector<int> FirstPages;
  Ref<UiText> Header;
  std::vector<std::string> Kinds;
  Ref<Node> Dots;
  Ref<Node> Hint;

  // The sub-menu whose pages include `page`.
  int kindOfPage(int page) const;

  void start() override;
  void update() override;

 private:
  void showPage(int page);
  int open_ = -1;
  int shownPage_ = -1;
};

}  // namespace fw
