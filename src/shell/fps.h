#pragma once
#include <array>

#include "platform/scene/component.h"
#include "platform/ui/ui_text.h"

namespace fw {

// Shows the frame rate of the last second ("58 FPS"): the frames of the most recent second over
// the time they took, truncated, so a drop shows within a second. Before any time has passed it
// shows 0. Under adaptive quality it adds the level ("58 FPS  Q5").
class FPS : public Component {
  FW_COMPONENT(FPS)
 public:
  Ref<UiText> text;
  int avgFrameRate = 0;

  void update() override;

 private:
  // Frame times of the last second, oldest first from `first_`; sized for fast screens.
  static constexpr size_t kMaxFrames = 1024;
  std::array<float, kMaxFrames> frames_{};
  size_t first_ = 0;
  size_t count_ = 0;
  double windowSeconds_ = 0.0;
};

}  // namespace fw
