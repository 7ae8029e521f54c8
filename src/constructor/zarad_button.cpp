/*
 * Draws one row of the charge table on a button and lets it be tapped, dragged and dropped on. A
 * drag writes this button's Id and look into the shared ghost ZC, and the button that receives the
 * drop reads the source Id back from it, so the ghost carries the transfer. Refresh remembers the
 * last row it drew, and a difference starts a flash that update fades out.
 */
#include "constructor/zarad_button.h"

#include <algorithm>

#include "constructor/charge_drawing.h"
#include "constructor/create.h"
#include "constructor/zarad_copy.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_event_system.h"

namespace fw {
namespace {
// The change flash: full for a while (the panel may still be sliding in), then fading.
constexpr float kFlashSeconds = 1.4f;
constexpr float kFlashFadeSeconds = 0.8f;
constexpr float kFlashBoost = 1.6f;
}  // namespace

void ZaradButton::reflect(TypeBuilder<ZaradButton>& t) {
  t.base<Selectable>();
  t.field("Id", &ZaradButton::Id);
  t.field("Create", &ZaradButton::Create);
  t.field("Eff1", &ZaradButton::Eff1);
  t.field("Eff2", &ZaradButton::Eff2);
  t.field("ZC", &ZaradButton::ZC);
  t.field("Times", &ZaradButton::Times);
  t.method("Refresh", &ZaradButton::Refresh);
}

void ZaradButton::start() {
  // The ghost comes from the screen, so with Create set a value put in the ZC field is replaced
  // here.
  if (Create) ZC = Create->ZC;
  Refresh();
}

void ZaradButton::Refresh() {
  // The sign is tested before the cast, because a negative Id would turn into a huge size_t.
  if (!Create || Id < 0 || size_t(Id) >= Create->ZaradsArray.size()) return;
  drawCharge(*Create, Id, Eff1.get(), Eff2.get());
  const ChargeRow& row = Create->ZaradsArray[size_t(Id)];
  if (UiText* t = Times.get())
    t->text = "at " + Create::IntToSting(row[ChargeColumn::kStartIn]) + " s\nfly " +
              Create::IntToSting(row[ChargeColumn::kLifeTime]) + " s";
  // The first draw has no earlier row to compare with, so a button does not flash when it first
  // appears.
  if (drawn_ && *drawn_ != row) flash_ = kFlashSeconds;
  drawn_ = row;
}

void ZaradButton::update() {
  if (flash_ <= 0.0f) return;
  flash_ = std::max(0.0f, flash_ - dt());
  // The boost holds k at 2.6 while at least 0.8 s remain, then falls in a straight line: 0.4 s
  // left gives 1.8. The frame that reaches zero still gets here and sets the colour back to 1.
  const float k = 1.0f + kFlashBoost * std::min(1.0f, flash_ / kFlashFadeSeconds);
  if (UiImage* img = get<UiImage>()) img->crossFadeColor({k, k, k, 1.0f}, 0.0f, false);
}

// A press shows the pressed look but leaves the UI selection alone.
void ZaradButton::onPointerDown(const PointerEvent&) {
  if (isInteractable()) setPressed(true);
}

void ZaradButton::onUiClick(const PointerEvent& e) {
  if (isInteractable() && !e.wasDragged && Create) Create->SetZarad(Id);
}

void ZaradButton::onBeginDrag(const PointerEvent& e) {
  if (!isInteractable() || !ZC) return;
  if (UiEventSystem* events = world().service<UiEventSystem>()) events->setSelected(&node());
  ZC->Id = Id;
  ZC->followPointer(e);
  copyLook(Eff1.get(), ZC->Eff1.get());
  copyLook(Eff2.get(), ZC->Eff2.get());
}

void ZaradButton::onDrag(const PointerEvent& e) {
  if (isInteractable() && ZC) ZC->followPointer(e);
}

void ZaradButton::onEndDrag(const PointerEvent&) {
  if (!isInteractable()) return;
  if (UiEventSystem* events = world().service<UiEventSystem>()) events->setSelected(nullptr);
  if (ZC) ZC->park({-1000.0f, 1000.0f});
}

void ZaradButton::onDrop(const PointerEvent&) {
  if (!isInteractable()) return;
  // Parking moves the ghost but keeps its Id, so the source is still known if the drag's end is
  // handled before the drop.
  if (Create && ZC) copyCharge(*Create, ZC->Id, Id);
  Refresh();
}

}  // namespace fw
