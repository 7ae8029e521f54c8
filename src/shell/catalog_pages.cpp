#include "shell/catalog_pages.h"

#include "platform/scene/node.h"

namespace fw {

void CatalogPages::reflect(TypeBuilder<CatalogPages>& t) {
  t.base<Component>();
  t.field("Catalog", &CatalogPages::Catalog);
  t.field("Scroll", &CatalogPages::Scroll);
  t.field("SubMenus", &CatalogPages::SubMenus);
  t.field("FirstPages", &CatalogPages::FirstPages);
}

void CatalogPages::update() {
  int open = -1;
  for (size_t i = 0; i < SubMenus.size(); ++i)
    if (SubMenus[i] && SubMenus[i]->activeInHierarchy()) {
      open = int(i);
      break;
    }
  if (open == open_) return;
  open_ = open;
  if (Node* catalog = Catalog.get()) catalog->setActive(open >= 0);
  if (open >= 0 && Scroll && size_t(open) < FirstPages.size()) Scroll->setPage(FirstPages[size_t(open)], false);
}

}  // namespace fw
