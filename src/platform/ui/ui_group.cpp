/*
 * Combines the group settings on a node and its ancestors. Each query walks the parent links to
 * the root and caches nothing, so a changed flag or a new parent counts at the next call.
 */
#include "platform/ui/ui_group.h"

#include "platform/scene/node.h"

namespace fw {

void UiGroup::reflect(TypeBuilder<UiGroup>& t) {
  t.base<Component>();
  t.field("interactable", &UiGroup::interactable);
  t.field("blocksRaycasts", &UiGroup::blocksRaycasts);
  t.field("alpha", &UiGroup::alpha);
}

bool UiGroup::allowsInteraction(const Node& node) {
  for (const Node* n = &node; n; n = n->parent())
    if (const UiGroup* g = n->get<UiGroup>(); g && !g->interactable) return false;
  return true;
}

bool UiGroup::allowsRaycasts(const Node& node) {
  for (const Node* n = &node; n; n = n->parent())
    if (const UiGroup* g = n->get<UiGroup>(); g && !g->blocksRaycasts) return false;
  return true;
}

float UiGroup::combinedAlpha(const Node& node) {
  // Stays 1 when no group is found; nested alphas of 0.5 and 0.8 give 0.4.
  float a = 1.0f;
  for (const Node* n = &node; n; n = n->parent())
    if (const UiGroup* g = n->get<UiGroup>()) a *= g->alpha;
  return a;
}

}  // namespace fw
