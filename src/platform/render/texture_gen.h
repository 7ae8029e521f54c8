#pragma once
// Textures made in code by name, so the scene data can ask for "spark" or "paper_red" without
// shipping pictures. All are 8-bit RGBA with colour in sRGB and row 0 at the top; the same
// name gives the same bytes on every run. No GL here: the renderer uploads what this makes.
//
// Particle looks are white (tinted by the particle colour) with the shape in alpha:
//   soft_dot, spark (a streak, head at the top, for stretched billboards), smoke (a puff),
//   colour_sheet (4 x 4 coloured dots, one per sheet frame), flare, ring, confetti (a paper
//   piece). Surfaces for item bodies and the ground are opaque colour:
//   paper_red, paper_blue, paper_green, paper_yellow, paper_purple, paper_black, paper_stripes,
//   cardboard, fuse (twisted cord, tiles along v), ground (grass and soil, height in alpha,
//   tiles), scorch (a ground mark with alpha), white. Overlays for higher material slots, clear
//   but for their mark: paper_char (left half clear, right half charred), sparkler_burn (the
//   burnt band of a sparkler rod), sparkler_wire (its bare handle). UI shapes and icons are white in alpha:
//   ui_panel, ui_button, ui_circle, ui_ring, icon_zoom_in, icon_zoom_out, icon_autozoom_on,
//   icon_autozoom_off, icon_back, icon_close.
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/image.h"

namespace fw {

const std::vector<std::string>& generatedTextureNames();
bool isGeneratedTexture(std::string_view name);

// The named texture, or an empty image when the name is not one of ours.
Image generateTexture(std::string_view name);
// The nine-slice border (Picture::border) of a generated UI shape whose corners must not
// stretch: rounded buttons and panels; 0 for everything else.
float generatedSliceBorder(std::string_view name);

// Magenta and black checks: what an unknown texture name shows, so it is seen at once.
Image fallbackTexture();

namespace texgen {
// One generator per family; texture_gen.cpp and texture_gen_surfaces.cpp hold them.
Image softDot(int size);
Image spark(int width, int height);
Image smoke(int size);
Image colourSheet(int frameSize);
Image flare(int size);
Image ring(int size);
Image confetti(int size);
Image paper(std::string_view colour, int size);
Image paperStripes(int size);
Image cardboard(int size);
Image fuse(int width, int height);
Image ground(int size);
Image scorch(int size);
Image paperChar(int size);
Image sparklerBurn(int width, int height);
Image sparklerWire(int width, int height);
Image uiShape(std::string_view name, int size);
}  // namespace texgen

}  // namespace fw
