/*
 * Each update looks for the first open sub-menu; when that changes, the catalog is shown or hidden
 * and the pager turned to the sub-menu's first page. While one is open, the pager's page is
 * compared with the one last drawn, so swipes and jumps alike refresh the header, dots and hint.
 */
#include "shell/catalog_pages.h"

#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_image.h"

namespace fw {
namespace {
constexpr float kDotLit = 1.0f;
constexpr float kDotDim = 0.3f;
}  // namespace

void CatalogPages::reflect(TypeBuilder<CatalogPages>& t) {
  t.base<Component>();
  t.field("Catalog", &CatalogPages::Catalog);
  t.field("Scroll", &CatalogPages::Scroll);
  t.field("SubMenus", &CatalogPages::SubMenus);
  t.field("FirstPages", &CatalogPages::FirstPages);
  t.field("Header", &CatalogPages::Header);
  t.field("Kinds", &CatalogPages::Kinds);
  t.field("Dots", &CatalogPages::Dots);
  t.field("Hint", &CatalogPages::Hint);
}

// Takes the last entry whose first page is not beyond `page`, so FirstPages must ascend: with {0,
// 4}, page 3 gives 0 and page 5 gives 1. An empty list gives 0.
int CatalogPages::kindOfPage(int page) const {
  int kind = 0;
  for (size_t i = 0; i < FirstPages.size(); ++i)
    if (page >= FirstPages[i]) kind = int(i);
  return kind;
}

void CatalogPages::start() {
  Node* dots = Dots.get();
  if (!dots || dots->childCount() == 0 || !Scroll) return;
  Node& first = *dots->child(0);
  // Counting starts at the dots already there: 1 dot and 6 pages make 5 copies.
  for (int p = int(dots->childCount()); p < Scroll->pageCount(); ++p) world().instantiateUnder(first, dots);
}

void CatalogPages::showPage(int page) {
  shownPage_ = page;
  const int kind = kindOfPage(page);
  if (UiText* header = Header.get(); header && size_t(kind) < Kinds.size()) header->text = Kinds[size_t(kind)];
  if (Node* dots = Dots.get())
    for (size_t i = 0; i < dots->childCount(); ++i)
      if (UiImage* dot = dots->child(i)->get<UiImage>()) dot->color.a = int(i) == page ? kDotLit : kDotDim;
  if (Node* hint = Hint.get()) hint->setActive(Scroll && page < Scroll->pageCount() - 1);
}

void CatalogPages::update() {
  int open = -1;
  for (size_t i = 0; i < SubMenus.size(); ++i)
    if (SubMenus[i] && SubMenus[i]->activeInHierarchy()) {
      open = int(i);
      break;
    }
  if (open != open_) {
    open_ = open;
    if (Node* catalog = Catalog.get()) catalog->setActive(open >= 0);
    if (open >= 0 && Scroll && size_t(open) < FirstPages.size()) Scroll->setPage(FirstPages[size_t(open)], false);
  }
  if (open >= 0 && Scroll && Scroll->currentPage() != shownPage_) showPage(Scroll->currentPage());
}

}  // namespace fw
