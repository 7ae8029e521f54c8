#include "constructor/zarad_save.h"

#include "constructor/create.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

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

void ZaradSave::showAsking(bool on) {
  if (!on) askLeft_ = 0.0f;
  if (UiText* t = ConfirmText.get()) t->node().setActive(on);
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
