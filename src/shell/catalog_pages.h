#pragma once
#include <vector>

#include "platform/scene/component.h"
#include "platform/ui/ui_scroll_rect.h"

namespace fw {

// Shows the menu's one catalog while one of its sub-menus is open, turned to that sub-menu's
// first page: single items start at page 0, batteries further on, and a swipe goes through all.
class CatalogPages : public Component {
  FW_COMPONENT(CatalogPages)
 public:
  Ref<Node> Catalog;
  Ref<UiScrollRect> Scroll;
  std::vector<Ref<Node>> SubMenus;
  std::vector<int> FirstPages;

  void update() override;

 private:
  int open_ = -1;
};

}  // namespace fw
