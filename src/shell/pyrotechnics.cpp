/*
 * Passes a catalog item's requests on: zooming goes to the camera rig, removal to the Show on its
 * parent node. SetShowMode has to run before a removal, since it stores the cell that
 * ShowPyroDelete hands over.
 */
#include "shell/pyrotechnics.h"

#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "shell/show.h"

namespace fw {

void Pyrotechnics::reflect(TypeBuilder<Pyrotechnics>& t) {
  t.base<Component>();
  t.field("_sprite", &Pyrotechnics::_sprite);
  t.field("StartAngle", &Pyrotechnics::StartAngle);
  t.field("_minDistance", &Pyrotechnics::_minDistance);
  t.field("_maxDistance", &Pyrotechnics::_maxDistance);
  t.field("_startDistance", &Pyrotechnics::_startDistance);
  t.field("_height", &Pyrotechnics::_height);
  t.field("CamFarMode", &Pyrotechnics::CamFarMode);
  t.field("ViewPos", &Pyrotechnics::ViewPos);
  t.field("ZoomMin", &Pyrotechnics::ZoomMin);
  t.field("ZoomMax", &Pyrotechnics::ZoomMax);
  t.field("FarStartAngle", &Pyrotechnics::FarStartAngle);
  t.field("FarAngleClampMin", &Pyrotechnics::FarAngleClampMin);
  t.field("SidewaysZoom", &Pyrotechnics::SidewaysZoom);
  t.field("AutoZoom", &Pyrotechnics::AutoZoom);
  t.field("activ", &Pyrotechnics::activ);
  t.field("ShowMode", &Pyrotechnics::ShowMode);
  t.field("CellId", &Pyrotechnics::CellId);
  t.field("CamContr", &Pyrotechnics::CamContr);
  t.method("Zoom", &Pyrotechnics::Zoom);
  t.method("SetShowMode", &Pyrotechnics::SetShowMode);
  t.method("ShowDeleteWait", &Pyrotechnics::ShowDeleteWait);
  t.method("ShowPyroDelete", &Pyrotechnics::ShowPyroDelete);
  t.ownsClones();
}

void Pyrotechnics::onPointerClick() {
  if (ShowMode)
    ShowPyroDelete();
  else
    activ = true;
}

void Pyrotechnics::Zoom() {
  if (CameraController* rig = CamContr.get()) rig->AutoZoom();
}

// Lights the item without a tap, which leaves the tap free to mean removal.
void Pyrotechnics::SetShowMode(int Cell) {
  CellId = Cell;
  ShowMode = true;
  AutoZoom = false;
  activ = true;
}

// The name must stay the one registered in reflect.
void Pyrotechnics::ShowDeleteWait(float Wait) { invoke("ShowPyroDelete", Wait); }

// The item does not destroy itself: Show does that while it frees the cell and lowers its count.
// With no Show on the parent node, nothing happens.
void Pyrotechnics::ShowPyroDelete() {
  Node* parent = node().parent();
  if (Show* show = parent ? parent->get<Show>() : nullptr) show->DeletePyro(CellId);
}

void Pyrotechnics::onDestroy() {
  for (Node* leftover : world().findAllByTag("Exp")) world().destroy(*leftover);
}

}  // namespace fw
