#pragma once
#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/ui/ui_group.h"

namespace fw {

class Pyrotechnics;

// Show mode: up to nine items on fixed ground cells, lit as they are placed. The controller's
// node is the parent of every placed item.
class Show : public Component {
  FW_COMPONENT(Show)
 public:
  static constexpr int kCells = 9;

  std::vector<Ref<fw::Pyrotechnics>> Pyrotechnics;
  std::vector<glm::vec2> PyroPos;
  Ref<Node> ButtonPrefab;
  // Shown for a moment where an item is placed: small in the wide view, it is easy to miss.
  Ref<Node> PlacedMark;
  Ref<UiGroup> ScrollContent;
  std::vector<Ref<fw::Pyrotechnics>> InstalledPyro = std::vector<Ref<fw::Pyrotechnics>>(kCells);
  int PyroCount = 0;

  void InstallPyro(int i);
  void DeletePyro(int Cell);
  void EndShow();
  void start() override;

  // The entry of `Pyrotechnics` standing on `cell`, or -1 when the cell is free.
  int placedItem(int cell) const;
  // Places entry i on `cell` as InstallPyro places it on the first free one; nothing when the
  // cell is taken or either is out of range.
  void placeOnCell(int cell, int i);

 private:
  void ScrollEnabled(bool b);
  // Shows the "Selected" mark on strip tile `i` alone (none for -1).
  void MarkTile(int i);
  int markedTile_ = -1;
  std::array<int, kCells> placed_ = filledCells();
  static std::array<int, kCells> filledCells() {
    std::array<int, kCells> cells;
    cells.fill(-1);
    return cells;
  }
};

}  // namespace fw
