#pragma once
#include "platform/scene/component.h"

namespace fw {

// A panel group: switches the interactivity and touch catching of everything under it.
// Nested groups combine: a control reacts only if every group above it allows, and its alpha
// is the product of theirs.
class UiGroup : public Component {
  FW_COMPONENT(UiGroup)
 public:
  bool interactable = true;
  bool blocksRaycasts = true;
  float alpha = 1.0f;

  // Whether every group from `node` up allows interaction (or catching touches).
  static bool allowsInteraction(const Node& node);
  static bool allowsRaycasts(const Node& node);
  // The product of the alphas of every group from `node` up.
  static float combinedAlpha(const Node& node);
};

}  // namespace fw
