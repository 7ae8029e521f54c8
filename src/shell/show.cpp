/*
 * Fills the strip with one button per entry; a tap on one places a copy of that entry on the
 * lowest free cell. InstalledPyro says which cells are taken, and PyroCount has to change along
 * with it, because the count decides when the strip stops taking input. Items come back through
 * DeletePyro by their cell number, while EndShow clears the whole field.
 */
#include "shell/show.h"

#include "platform/effects/particle_emitter.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "shell/pyrotechnics.h"

namespace fw {

void Show::reflect(TypeBuilder<Show>& t) {
  t.base<Component>();
  t.field("Pyrotechnics", &Show::Pyrotechnics);
  t.field("PyroPos", &Show::PyroPos);
  t.field("ButtonPrefab", &Show::ButtonPrefab);
  t.field("PlacedMark", &Show::PlacedMark);
  t.field("ScrollContent", &Show::ScrollContent);
  t.field("InstalledPyro", &Show::InstalledPyro);
  t.field("PyroCount", &Show::PyroCount);
  t.method("InstallPyro", &Show::InstallPyro);
  t.method("DeletePyro", &Show::DeletePyro);
  t.method("EndShow", &Show::EndShow);
}

void Show::start() {
  Node* prefab = ButtonPrefab.get();
  UiGroup* strip = ScrollContent.get();
  if (!prefab || !strip) return;
  // An empty entry still gets its button, so that a tile's place in the strip equals its entry
  // number, which MarkTile relies on.
  for (size_t i = 0; i < Pyrotechnics.size(); ++i) {
    Node& button = world().instantiateUnder(*prefab, &strip->node());
    if (UiImage* img = button.getInChildren<UiImage>(); img && Pyrotechnics[i]) img->picture = Pyrotechnics[i]->_sprite;
    if (UiButton* b = button.getInChildren<UiButton>()) {
      Ref<Show> self(this);
      b->addListener([self, i] {
        if (Show* s = self.get()) s->InstallPyro(int(i));
      });
    }
  }
}

// Gaps are filled first: with cells 0, 1 and 3 taken, the item goes to cell 2.
void Show::InstallPyro(int i) {
  if (PyroCount <= 8) {
    int cell = 0;
    while (cell < kCells && InstalledPyro[size_t(cell)]) ++cell;
    placeOnCell(cell, i);
  }
}

void Show::placeOnCell(int cell, int i) {
  if (cell < 0 || cell >= kCells || size_t(cell) >= PyroPos.size() || InstalledPyro[size_t(cell)]) return;
  if (i < 0 || size_t(i) >= Pyrotechnics.size() || !Pyrotechnics[size_t(i)]) return;
  // Inside this class the plain name means the list, so the type needs its namespace.
  const fw::Pyrotechnics& tmpl = *Pyrotechnics[size_t(i)];
  const glm::vec2 xz = PyroPos[size_t(cell)];
  // The item hangs under this node because it finds its Show through its parent when it is to be
  // removed.
  Node& clone = world().instantiate(tmpl.node(), {xz.x, tmpl._height, xz.y}, glm::quat(1, 0, 0, 0), &node());
  fw::Pyrotechnics* item = clone.get<fw::Pyrotechnics>();
  InstalledPyro[size_t(cell)] = item;
  placed_[size_t(cell)] = i;
  item->SetShowMode(cell);
  if (const Node* mark = PlacedMark.get()) {
    Node& m = world().instantiate(*mark, {xz.x, 0.5f, xz.y}, glm::quat(1, 0, 0, 0));
    if (ParticleEmitter* glow = m.get<ParticleEmitter>()) glow->play();
    world().destroyAfter(m, 2.0);
  }
  ++PyroCount;
  MarkTile(i);
  if (PyroCount == kCells) ScrollEnabled(false);
}

// DeletePyro and EndShow leave old numbers in placed_, so the slot is tested first.
int Show::placedItem(int cell) const {
  return cell >= 0 && cell < kCells && InstalledPyro[size_t(cell)] ? placed_[size_t(cell)] : -1;
}

void Show::DeletePyro(int Cell) {
  if (Cell < 0 || Cell >= kCells) return;
  Ref<fw::Pyrotechnics>& slot = InstalledPyro[size_t(Cell)];
  // A cell freed twice (a tap and the item's own delayed clean-up) must not count twice.
  if (!slot) return;
  world().destroy(slot->node());
  slot = nullptr;
  --PyroCount;
  // Only the step from nine items to eight opens the strip again; below that it was never shut.
  if (PyroCount == kCells - 1) ScrollEnabled(true);
}

void Show::EndShow() {
  for (Ref<fw::Pyrotechnics>& slot : InstalledPyro) {
    if (slot) world().destroy(slot->node());
    slot = nullptr;
  }
  PyroCount = 0;
  MarkTile(-1);
  // The strip scrolls back to its start: on a UI node that is its anchored position.
  if (UiGroup* strip = ScrollContent.get()) {
    strip->node().setPosition({0.0f, 0.0f, 0.0f});
    if (UiRect* r = strip->get<UiRect>()) r->anchoredPosition = {0.0f, 0.0f};
  }
  // Done whatever the count was, as the show may end with a full field and a shut strip.
  ScrollEnabled(true);
}

void Show::ScrollEnabled(bool b) {
  if (UiGroup* strip = ScrollContent.get()) {
    strip->interactable = b;
    strip->blocksRaycasts = b;
  }
}

void Show::MarkTile(int i) {
  UiGroup* strip = ScrollContent.get();
  if (!strip) return;
  // The old tile comes first, then the new one: going from 2 to 5 clears 2 and marks 5. If both
  // are the same tile, it stays marked.
  for (int t : {markedTile_, i})
    if (Node* tile = t >= 0 ? strip->node().child(size_t(t)) : nullptr)
      if (Node* mark = tile->findChild("Selected")) mark->setActive(t == i);
  markedTile_ = i;
}

}  // namespace fw
