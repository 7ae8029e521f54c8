/*
 * Offers the same tap, drag and drop on a charge as ZaradButton, but on a plain component that
 * fades its own image for feedback. Start fetches the ghost from Create and the image from its own
 * node. A drag then leaves the source Id and look in the ghost, and the button dropped on copies
 * the charge from that Id to its own.
 */
#include "constructor/zarad_button1.h"

#include "constructor/charge_drawing.h"
#include "constructor/create.h"
#include "constructor/zarad_copy.h"
#include "platform/scene/node.h"

namespace fw {
namespace {

const glm::vec4 kDimmed{0.5f, 0.5f, 0.5f, 1.0f};
const glm::vec4 kLit{1.0f};
constexpr float kFade = 0.1f;

}  // namespace

void ZaradButton1::reflect(TypeBuilder<ZaradButton1>& t) {
  t.base<Component>();
  t.field("Enabled", &ZaradButton1::Enabled);
  t.field("Img", &ZaradButton1::Img);
  t.field("Id", &ZaradButton1::Id);
  t.field("Create", &ZaradButton1::Create);
  t.field("Eff1", &ZaradButton1::Eff1);
  t.field("Eff2", &ZaradButton1::Eff2);
  t.field("ZC", &ZaradButton1::ZC);
  t.method("Refresh", &ZaradButton1::Refresh);
  t.method("EnabledF", &ZaradButton1::EnabledF);
}

void ZaradButton1::start() {
  if (Create) ZC = Create->ZC;
  Img = get<UiImage>();
  Refresh();
}

void ZaradButton1::Refresh() {
  if (Create) drawCharge(*Create, Id, Eff1.get(), Eff2.get());
}

void ZaradButton1::EnabledF() {
  Enabled = !Enabled;
  // Without an image the flag still flips, but nothing is dimmed.
  if (!Img) return;
  Img->crossFadeColor(Enabled ? kLit : kDimmed, kFade);
  // The pointer handlers do not test Enabled, so this is what keeps touches from reaching a button
  // that is switched off.
  Img->raycastTarget = Enabled;
}

void ZaradButton1::onPointerDown(const PointerEvent&) {
  if (Img) Img->crossFadeColor(kDimmed, kFade);
}

void ZaradButton1::onPointerUp(const PointerEvent&) {
  if (Img) Img->crossFadeColor(kLit, kFade);
}

void ZaradButton1::onUiClick(const PointerEvent& e) {
  // Letting go after a drag also counts as a click here, so wasDragged keeps it from being taken
  // for a tap.
  if (!e.wasDragged && Create) Create->SetZarad(Id);
}

void ZaradButton1::onBeginDrag(const PointerEvent& e) {
  if (!ZC) return;
  // The receiving button reads this Id in onDrop, so it has to be set before the drag ends.
  ZC->Id = Id;
  ZC->followPointer(e);
  copyLook(Eff1.get(), ZC->Eff1.get());
  copyLook(Eff2.get(), ZC->Eff2.get());
}

void ZaradButton1::onDrag(const PointerEvent& e) {
  if (ZC) ZC->followPointer(e);
}

void ZaradButton1::onEndDrag(const PointerEvent&) {
  if (ZC) ZC->park({-500.0f, 1000.0f});
}

void ZaradButton1::onDrop(const PointerEvent&) {
  if (Create && ZC) copyCharge(*Create, ZC->Id, Id);
  Refresh();
}

}  // namespace fw
