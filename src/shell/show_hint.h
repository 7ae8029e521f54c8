#pragma once
#include "platform/scene/component.h"

namespace fw {

class Show;

// Shows the show screen's "how to place" hint while the field is empty, and for a few seconds
// after an item first stands on it, long enough to read how to take it away again; then it goes,
// so the show is watched without a line of text over it. The field emptied brings it back.
class ShowHint : public Component {
  FW_COMPONENT(ShowHint)
 public:
  Ref<Show> show;
  Ref<Node> hint;

  static constexpr float kStaySeconds = 5.0f;

  void update() override;

 private:
  float sincePlaced_ = 0.0f;
};

}  // namespace fw
