/*
 * Each update walks the children with a running x and overwrites their anchors, pivot and
 * position, so values set on them elsewhere do not last; only their sizeDelta is read.
 */
#include "platform/ui/ui_row_layout.h"

#include "platform/scene/node.h"
#include "platform/ui/ui_rect.h"

namespace fw {

void UiRowLayout::reflect(TypeBuilder<UiRowLayout>& t) {
  t.base<Component>();
  t.field("spacing", &UiRowLayout::spacing);
  t.field("padding", &UiRowLayout::padding);
  t.field("fitWidth", &UiRowLayout::fitWidth);
}

void UiRowLayout::keepRects() {
  const Node& n = node();
  const NodeEpochs& epochs = n.epochs();
  if (childRects_.size() == n.childCount() && activeEpoch_ == epochs.active && componentEpoch_ == epochs.components) return;
  activeEpoch_ = epochs.active;
  componentEpoch_ = epochs.components;
  childRects_.clear();
  for (size_t i = 0; i < n.childCount(); ++i) childRects_.push_back(n.child(i)->get<UiRect>());
  ownRect_ = get<UiRect>();
}

void UiRowLayout::update() {
  keepRects();
  float x = padding;
  int placed = 0;
  for (size_t i = 0; i < childRects_.size(); ++i) {
    // childRects_ keeps a null for a child without a rectangle, so its indices match the node's
    // children.
    UiRect* r = node().child(i)->activeSelf() ? childRects_[i] : nullptr;
    if (!r) continue;
    // With spacing and padding 20, two children 100 wide start at 20 and 140, and the node becomes
    // 260 wide.
    if (placed++ > 0) x += spacing;
    r->anchorMin = r->anchorMax = {0.0f, 0.5f};
    r->pivot = {0.0f, 0.5f};
    r->anchoredPosition = {x, 0.0f};
    x += r->sizeDelta.x;
  }
  // With equal horizontal anchors a rectangle is exactly sizeDelta wide.
  if (UiRect* own = ownRect_; own && fitWidth && own->anchorMin.x == own->anchorMax.x)
    own->sizeDelta.x = x + padding;
}

}  // namespace fw
