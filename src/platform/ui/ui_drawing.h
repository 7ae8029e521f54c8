#pragma once
// Drawing of the UI overlay. After the 3-D part of the frame's DrawList is built, the app calls
//
//   drawUi(world, drawList, screenWidth, screenHeight);
//
// which appends one UiQuad per visible image, the glyph quads of every label, and the caret of
// the text input being edited, in tree order (later quads on top), all clipped to the viewports of
// the scroll views they sit in.
namespace fw {

class World;
struct DrawList;

void drawUi(World& world, DrawList& out, int screenWidth, int screenHeight);

}  // namespace fw
