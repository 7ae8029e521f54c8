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

 private:
  void ScrollEnabled(bool b);
  // Shows the "Selected" mark on strip tile `i` alone (none for -1).
  void MarkTile(int i);
  int markedTile_ = -1;
};

}  // namespace fw
