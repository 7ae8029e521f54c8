#pragma once
#include "platform/scene/component.h"

namespace fw {

class World;

// Marks what the back key (Escape, a phone's back button) does on the screen it belongs to.
// On a button: the key clicks it while it can be clicked. On any other node: the key does
// nothing while that node is shown, which holds it for a screen that must not be left that
// way, or not yet (an advertisement before its close control appears). The topmost shown mark
// decides, skipping buttons that cannot be clicked now.
class UiBackKey : public Component {
  FW_COMPONENT(UiBackKey)
};

enum class BackKeyResult {
  Clicked,  // a marked button was clicked
  Held,     // a marked screen keeps the key
  Unmarked, // nothing on screen takes the key
};

// Acts on a press of the back key as the UI is laid out now.
BackKeyResult pressBackKey(World& world);

}  // namespace fw
