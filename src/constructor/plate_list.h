#pragma once
#include "platform/scene/component.h"

namespace fw {

// Stacks the preset plates under one another from the top of its rectangle and grows the
// rectangle to hold them all, so the scroll list around it can scroll to the last one. The
// UI toolkit has no layout groups; this is the one list the constructor needs. While the list
// holds no plate it shows the EmptyText node ("No presets yet") instead.
class PlateList : public Component {
  FW_COMPONENT(PlateList)
 public:
  float ItemHeight = 76.0f;
  float Spacing = 8.0f;
  Ref<Node> EmptyText;

  // Places the plates now; also runs every frame, so added and removed plates settle at once.
  void arrange();
  void update() override { arrange(); }
};

}  // namespace fw
