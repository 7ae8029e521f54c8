/*
 * Resolves a back key press against a fresh layout, walked from last to first so that a mark drawn
 * on top is met before those under it.
 */
#include "platform/ui/ui_back_key.h"

#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_layout.h"

namespace fw {

void UiBackKey::reflect(TypeBuilder<UiBackKey>& t) { t.base<Component>(); }

BackKeyResult pressBackKey(World& world) {
  const std::vector<UiElement> elements = layoutUi(world, screenSizeOf(world));
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    if (!it->node->get<UiBackKey>()) continue;
    UiButton* button = it->node->get<UiButton>();
    // A mark without a button ends the search, so marked buttons beneath it are not reached.
    if (!button) return BackKeyResult::Held;
    if (!it->raycasts || !button->isInteractable()) continue;
    button->click();
    return BackKeyResult::Clicked;
  }
  return BackKeyResult::Unmarked;
}

}  // namespace fw
