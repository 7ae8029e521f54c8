#pragma once
#include "platform/scene/component.h"

namespace fw {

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
};

}  // namespace fw
