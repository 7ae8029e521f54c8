#include "constructor/zarad_button.h"

#include "constructor/charge_drawing.h"
#include "constructor/create.h"
#include "constructor/zarad_copy.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_event_system.h"

namespace fw {

void ZaradButton::reflect(TypeBuilder<ZaradButton>& t) {
  t.base<Selectable>();
  t.field("Id", &ZaradButton::Id);
  t.field("Create", &ZaradButton::Create);
  t.field("Eff1", &ZaradButton::Eff1);
  t.field("Eff2", &ZaradButton::Eff2);
  t.field("ZC", &ZaradButton::ZC);
  t.method("Refresh", &ZaradButton::Refresh);
}

void ZaradButton::start() {
  if (Create) ZC = Create->ZC;
  Refresh();
}

void ZaradButton::Refresh() {
  if (Create) drawCharge(*Create, Id, Eff1.get(), Eff2.get());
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
  if (Create && ZC) copyCharge(*Create, ZC->Id, Id);
  Refresh();
}

}  // namespace fw
