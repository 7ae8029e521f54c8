#pragma once
// Drawing of the UI overlay. After the 3-D part of the frame's DrawList is built, the app calls
//
//   drawUi(world, drawList, screenWidth, screenHeight);
//
// which appends one UiQuad per visible image, the glyph quads of every label, and the caret of
// the text input being edited, in tree order (later quads on top), all clipped to the viewports of
// the scroll views they sit in.
#include "platform/render/text_layout.h"

namespace fw {

class World;
class UiText;
struct DrawList;
struct UiElement;

void drawUi(World& world, DrawList& out, int screenWidth, int screenHeight);
// The pixels a label's text covers as drawn (wrapped or cut as the label says).
TextBox labelBox(const UiElement& e, const UiText& text);

}  // namespace fw
