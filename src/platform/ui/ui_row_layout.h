#pragma once
#include <cstdint>
#include <vector>

#include "platform/scene/component.h"

namespace fw {

class UiRect;

// Lines up the active children of its node from left to right, vertically centred, with
// `spacing` between them and `padding` at both ends; with `fitWidth` the node's own rectangle
// grows to hold them (a strip of buttons made at run time inside a scroll view).
class UiRowLayout : public Component {
  FW_COMPONENT(UiRowLayout)
 public:
  float spacing = 20.0f;
  float padding = 20.0f;
  bool fitWidth = true;

  void update() override;

 private:
  // The children's rectangles (null for a child without one) and the node's own, looked up
  // again only when a live node's parent, active flag or components change or a child is made.
  void keepRects();
  std::vector<UiRect*> childRects_;
  UiRect* ownRect_ = nullptr;
  uint64_t activeEpoch_ = 0;
  uint64_t componentEpoch_ = 0;
};

}  // namespace fw
