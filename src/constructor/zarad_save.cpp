#include "constructor/zarad_save.h"

#include <algorithm>

#include "constructor/create.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_rect.h"

namespace fw {

void ZaradSave::reflect(TypeBuilder<ZaradSave>& t) {
  t.base<Selectable>();
  t.field("NameText", &ZaradSave::NameText);
  t.field("Create", &ZaradSave::Create);
  t.field("ConfirmText", &ZaradSave::ConfirmText);
  t.field("ConfirmSeconds", &ZaradSave::ConfirmSeconds);
  t.method("Delete", &ZaradSave::Delete);
  t.method("AskDelete", &ZaradSave::AskDelete);
}

int ZaradSave::index() const { return int(node().siblingIndex()); }

void ZaradSave::onUiClick(const PointerEvent&) {
  if (Create) Create->Load(index());
}

void ZaradSave::AskDelete() {
  if (asking()) {
    showAsking(false);
    Delete();
    return;
  }
  askLeft_ = ConfirmSeconds;
  showAsking(true);
}

namespace {

constexpr float kNameToBadgeGap = 8.0f;  // reference units

// The name's right edge and the badge's left edge in the plate, whatever its width: both are
// placed from the plate's edges, so any plate rectangle gives the same distance between them.
float overlapOf(const UiRect& name, const UiRect& badge) {
  const glm::vec4 plate(0.0f, 0.0f, 1000.0f, 100.0f);
  return name.rectIn(plate).z - (badge.rectIn(plate).x - kNameToBadgeGap);
}

}  // namespace

void ZaradSave::showAsking(bool on) {
  if (!on) askLeft_ = 0.0f;
  UiText* badge = ConfirmText.get();
  if (!badge) return;
  badge->node().setActive(on);
  UiRect* nameRect = NameText ? NameText->node().get<UiRect>() : nullptr;
  const UiRect* badgeRect = badge->node().get<UiRect>();
  if (!nameRect || !badgeRect) return;
  // The left edge stays; the right edge moves in by the overlap, and back out after.
  const float move = on ? std::max(0.0f, overlapOf(*nameRect, *badgeRect)) - nameRightWhenAsked_ : -nameRightWhenAsked_;
  nameRect->sizeDelta.x -= move;
  nameRect->anchoredPosition.x -= move * nameRect->pivot.x;
  nameRightWhenAsked_ += move;
}

void ZaradSave::update() {
  if (!asking()) return;
  askLeft_ -= dt();
  if (!asking()) showAsking(false);
}

void ZaradSave::Delete() {
  if (!node().parent()) return;  // already on its way out
  if (Create) {
    const size_t before = Create->SaveZaradsList.size();
    Create->DeleteSave(index());
    if (Create->SaveZaradsList.size() == before) return;  // the file still holds it: so does the list
  }
  // Leave the plate list at once, not at the end of the frame, so that the plates behind it
  // take their new indices before anything else in this frame asks for them.
  Node& self = node();
  self.setParent(nullptr, false);
  self.setActive(false);
  world().destroy(self);
}

}  // namespace fw
