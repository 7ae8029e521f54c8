/*
 * Turns a texture name into an RGBA image by evaluating formulas at each pixel centre.
 * generateTexture is the entry point: it matches the name and calls one texgen generator at a
 * fixed size. The particle generators here build an alpha from falloff curves and bring it to zero
 * before the tile's border. The name list and the dispatch are separate, so a new texture needs an
 * entry in both. Nothing but constant tables outlives a call, so calls can come in any order.
 */
#include "platform/render/texture_gen.h"

#include <algorithm>
#include <cmath>

#include "platform/render/texture_noise.h"

namespace fw {
namespace texgen {
namespace {

// White with the given alpha: particle shapes carry only coverage, the particle supplies colour.
void putWhite(Image& img, int x, int y, float alpha) {
  // Colour stays white even where alpha is 0, so filtering between neighbouring texels changes
  // coverage only and brings in no dark fringe.
  uint8_t* p = img.pixel(x, y);
  p[0] = p[1] = p[2] = 255;
  p[3] = toByte(alpha);
}

// Centre-relative coordinates in [-1, 1] for pixel centres.
inline float centred(int i, int size) { return (i + 0.5f) / size * 2.0f - 1.0f; }

}  // namespace

Image softDot(int size) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = centred(x, size), v = centred(y, size);
      const float r2 = u * u + v * v;
      // A gaussian with a small hot core, forced to zero at the rim so no square edge shows.
      float a = 0.8f * std::exp(-r2 * 5.0f) + 0.2f * std::exp(-r2 * 40.0f);
      a *= 1.0f - smoothstep(0.7f, 1.0f, std::sqrt(r2));
      putWhite(img, x, y, a);
    }
  return img;
}

Image spark(int width, int height) {
  Image img(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float u = centred(x, width);
      const float t = (y + 0.5f) / height;  // 0 at the head, 1 at the tail
      // The streak narrows towards the tail; the head is a round blob.
      const float halfWidth = 0.45f - 0.25f * t;
      // At u = halfWidth this has dropped to e^-2.5, about 0.08, so halfWidth is the visible edge:
      // 0.45 at the head, 0.2 at the tail.
      const float across = std::exp(-(u * u) / (halfWidth * halfWidth) * 2.5f);
      const float tail = std::pow(1.0f - t, 1.6f) * smoothstep(0.0f, 0.08f, t);
      // Puts the blob's centre a tenth of the way down, about row 13 of 128. The aspect factor
      // (128 / 32 = 4) keeps it from being drawn out along the streak.
      const float hu = u, hv = (t - 0.1f) * (static_cast<float>(height) / width);
      const float head = std::exp(-(hu * hu + hv * hv) * 9.0f);
      // The larger of the two, not their sum, so the overlap does not brighten into a seam.
      float a = std::max(tail * across, head);
      a *= 1.0f - smoothstep(0.85f, 1.0f, std::fabs(u));
      a *= smoothstep(0.0f, 0.05f, t) * (1.0f - smoothstep(0.94f, 1.0f, t));
      putWhite(img, x, y, a);
    }
  return img;
}

Image smoke(int size) {
  Image img(size, size);
  const float cells = 4.0f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = centred(x, size), v = centred(y, size);
      // Warp the radius with noise so the puff is billowy rather than a disc.
      const float n = fbm((u + 1.0f) * cells, (v + 1.0f) * cells, 11u, 5);
      // Twice the frequency, with its own seed and offset, so density and shading vary
      // independently of the outline.
      const float n2 = fbm((u + 1.0f) * cells * 2.0f + 7.0f, (v + 1.0f) * cells * 2.0f, 23u, 4);
      // Noise of 0.5 leaves the radius alone; 0.9 adds 0.22 and thins the puff there, 0.1 takes
      // 0.22 off and makes it bulge.
      const float r = std::sqrt(u * u + v * v) + (n - 0.5f) * 0.55f;
      float a = 1.0f - smoothstep(0.25f, 0.95f, r);
      a *= 0.55f + 0.6f * n2;
      // The density factor can pass 1, hence the clamp before fading. The fade uses the unwarped
      // radius because a bulge can reach the border: at true radius 1 with n = 0.1, r is 0.78 and
      // alpha would still be about 0.15.
      a = clamp01(a) * (1.0f - smoothstep(0.85f, 1.0f, std::sqrt(u * u + v * v)));
      // Lighter on top, darker underneath: a hint of self-shadowing.
      const float shade = 0.78f + 0.22f * clamp01(0.5f - v * 0.5f) + (n2 - 0.5f) * 0.15f;
      uint8_t* p = img.pixel(x, y);
      p[0] = toByte(shade * 0.96f);
      p[1] = toByte(shade * 0.97f);
      p[2] = toByte(shade);
      p[3] = toByte(a);
    }
  return img;
}

Image colourSheet(int frame) {
  // Firework star colours, in sRGB: the flame colours of strontium, calcium, sodium, copper,
  // barium and so on, plus gold, silver and white.
  static const uint8_t palette[16][3] = {
      {255, 40, 30},   {255, 110, 20}, {255, 200, 40}, {255, 170, 70},  {170, 255, 40},  {40, 255, 80},
      {40, 255, 200},  {60, 190, 255}, {40, 80, 255},  {130, 60, 255},  {190, 60, 255},  {255, 50, 200},
      {255, 120, 170}, {255, 255, 255}, {200, 215, 255}, {255, 140, 40}};
  Image img(frame * 4, frame * 4);
  for (int f = 0; f < 16; ++f) {
    // Frames run left to right, then down: f = 6 is column 2, row 1, so with 64-pixel frames it
    // starts at (128, 64).
    const int ox = (f % 4) * frame, oy = (f / 4) * frame;
    for (int y = 0; y < frame; ++y)
      for (int x = 0; x < frame; ++x) {
        const float u = centred(x, frame), v = centred(y, frame);
        const float r2 = u * u + v * v;
        // Frames touch with no gap, so this fade also keeps a dot from bleeding into its
        // neighbours when the sheet is filtered.
        float a = std::exp(-r2 * 5.0f) * (1.0f - smoothstep(0.7f, 1.0f, std::sqrt(r2)));
        const float core = std::exp(-r2 * 30.0f);  // white-hot centre
        uint8_t* p = img.pixel(ox + x, oy + y);
        for (int c = 0; c < 3; ++c) p[c] = toByte((palette[f][c] / 255.0f) * (1.0f - core) + core);
        p[3] = toByte(a);
      }
  }
  return img;
}

Image flare(int size) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = centred(x, size), v = centred(y, size);
      const float r2 = u * u + v * v, r = std::sqrt(r2);
      const float core = std::exp(-r2 * 60.0f);
      const float halo = 0.35f * std::exp(-r2 * 6.0f);
      // Four long rays and four short diagonal ones, thinning away from the centre.
      const float rays = std::exp(-std::fabs(u) * 90.0f) * std::exp(-std::fabs(v) * 2.5f) +
                         std::exp(-std::fabs(v) * 90.0f) * std::exp(-std::fabs(u) * 2.5f);
      // Perpendicular distances to the two diagonals; 0.7071 is 1 / sqrt(2).
      const float d1 = std::fabs(u - v) * 0.7071f, d2 = std::fabs(u + v) * 0.7071f;
      const float diag = 0.4f * (std::exp(-d1 * 110.0f) + std::exp(-d2 * 110.0f)) * std::exp(-r * 5.0f);
      float a = core + halo + 0.6f * rays + diag;
      // Measured to the square border rather than by radius: at u = 0.8 a long ray still adds
      // about 0.08, which would end in a visible cut.
      a *= 1.0f - smoothstep(0.8f, 1.0f, std::max(std::fabs(u), std::fabs(v)));
      putWhite(img, x, y, a);
    }
  return img;
}

Image ring(int size) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = centred(x, size), v = centred(y, size);
      const float r = std::sqrt(u * u + v * v);
      // Distance from the circle of radius 0.72 in units of 0.12: at r = 0.84, d is 1 and the band
      // is down to e^-2, about 0.14. The faint second term below fills the inside only.
      const float d = (r - 0.72f) / 0.12f;
      float a = std::exp(-d * d * 2.0f) + 0.15f * std::exp(-r * r * 3.0f) * (r < 0.72f ? 1.0f : 0.0f);
      a *= 1.0f - smoothstep(0.92f, 1.0f, r);
      putWhite(img, x, y, a);
    }
  return img;
}

Image confetti(int size) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = centred(x, size), v = centred(y, size);
      // A paper rectangle, 0.7 x 0.45 of the cell, with a crease that catches light unevenly.
      const float px = 1.5f / size;  // one pixel of anti-aliasing
      // For size 32, px is about 0.047, so the edge ramps from 0.653 to 0.747. Multiplying inX by
      // inY later softens the corners too.
      const float inX = 1.0f - smoothstep(0.7f - px, 0.7f + px, std::fabs(u));
      const float inY = 1.0f - smoothstep(0.45f - px, 0.45f + px, std::fabs(v));
      const float shade = u < 0.1f * v ? 1.0f : 0.88f;
      uint8_t* p = img.pixel(x, y);
      p[0] = p[1] = p[2] = toByte(shade);
      p[3] = toByte(inX * inY);
    }
  return img;
}

}  // namespace texgen

// Built on first use and kept until the program ends, so the returned reference stays valid. A
// name listed here without a matching branch in generateTexture would count as generated yet give
// an empty image.
const std::vector<std::string>& generatedTextureNames() {
  static const std::vector<std::string> names = {
      "white",        "soft_dot",    "spark",       "smoke",        "colour_sheet", "flare",
      "ring",         "confetti",    "paper_red",   "paper_blue",   "paper_green",  "paper_yellow",
      "paper_purple", "paper_black", "paper_stripes", "cardboard",  "fuse",         "ground",
      "scorch",       "paper_char",  "sparkler_burn", "sparkler_wire",
      "ui_panel",    "ui_button",   "ui_circle",    "ui_ring",      "icon_zoom_in",
      "icon_zoom_out", "icon_autozoom_on", "icon_autozoom_off", "icon_back", "icon_close",
      "icon_director"};
  return names;
}

// Exact match against the list, stricter than the prefix tests in generateTexture: "paper_orange"
// is refused here.
bool isGeneratedTexture(std::string_view name) {
  const auto& names = generatedTextureNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

Image generateTexture(std::string_view name) {
  using namespace texgen;
  if (name == "white") {
    Image img(4, 4);
    std::fill(img.rgba.begin(), img.rgba.end(), uint8_t{255});
    return img;
  }
  if (name == "soft_dot") return softDot(64);
  if (name == "spark") return spark(32, 128);
  if (name == "smoke") return smoke(128);
  if (name == "colour_sheet") return colourSheet(64);
  if (name == "flare") return flare(128);
  if (name == "ring") return ring(128);
  if (name == "confetti") return confetti(32);
  // This and paper_char must come before the "paper_" prefix test, which would hand "stripes" to
  // paper() as a colour and get an empty image.
  if (name == "paper_stripes") return paperStripes(256);
  if (name == "paper_char") return paperChar(128);
  // substr shortens its count on names under six characters instead of throwing, and substr(6)
  // runs only once the prefix has matched.
  if (name.substr(0, 6) == "paper_") {
    Image img = paper(name.substr(6), 256);
    if (!img.empty()) return img;
    return {};
  }
  if (name == "cardboard") return cardboard(256);
  if (name == "fuse") return fuse(64, 128);
  if (name == "ground") return ground(512);
  if (name == "scorch") return scorch(256);
  if (name == "sparkler_burn") return sparklerBurn(16, 256);
  if (name == "sparkler_wire") return sparklerWire(16, 128);
  // The whole name is passed on, prefix included; uiShape returns an empty image for one it does
  // not know.
  if (name.substr(0, 3) == "ui_" || name.substr(0, 5) == "icon_") return uiShape(name, 128);
  return {};
}

Image fallbackTexture() {
  Image img(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = img.pixel(x, y);
      // Checks are 2 x 2 pixels: (3, 0) gives 1 + 0, odd, so black; (3, 2) gives 1 + 1, even, so
      // magenta. Four checks per side, an even number, let the pattern repeat without a seam.
      const bool on = ((x / 2) + (y / 2)) % 2 == 0;
      p[0] = on ? 255 : 0;
      p[1] = 0;
      p[2] = on ? 255 : 0;
      p[3] = 255;
    }
  return img;
}

}  // namespace fw
