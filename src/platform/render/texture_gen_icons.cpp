// UI shapes and icons, drawn from distance functions so their edges stay smooth at any size:
// white shapes in alpha, tinted by the UI colour.
#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/glm.hpp>

#include "platform/render/texture_gen.h"

namespace fw::texgen {
namespace {

float segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h);
}

float roundedBox(glm::vec2 p, glm::vec2 half, float r) {
  const glm::vec2 q = glm::abs(p) - half + glm::vec2(r);
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Fills an image from a signed distance (negative inside) over [-1, 1]², anti-aliased.
Image fromDistance(int size, const std::function<float(glm::vec2)>& d) {
  Image img(size, size);
  const float px = 2.0f / float(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const glm::vec2 p((float(x) + 0.5f) * px - 1.0f, 1.0f - (float(y) + 0.5f) * px);
      const float a = std::clamp(0.5f - d(p) / px, 0.0f, 1.0f);
      uint8_t* o = img.pixel(x, y);
      o[0] = o[1] = o[2] = 255;
      o[3] = uint8_t(std::lround(a * 255.0f));
    }
  return img;
}

float magnifier(glm::vec2 p, bool plus) {
  const glm::vec2 c(-0.15f, 0.15f);
  const float lens = std::abs(glm::length(p - c) - 0.5f) - 0.09f;
  const float handle = segment(p, {0.22f, -0.22f}, {0.72f, -0.72f}) - 0.13f;
  float sign = segment(p, c - glm::vec2(0.26f, 0.0f), c + glm::vec2(0.26f, 0.0f)) - 0.07f;
  if (plus) sign = std::min(sign, segment(p, c - glm::vec2(0.0f, 0.26f), c + glm::vec2(0.0f, 0.26f)) - 0.07f);
  return std::min({lens, handle, sign});
}

// Four corner brackets: the frame a camera zooms out to; `on` adds outward arrows.
float autoZoom(glm::vec2 p, bool on) {
  float d = 1e9f;
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2) {
      const glm::vec2 corner(0.7f * float(sx), 0.7f * float(sy));
      d = std::min(d, segment(p, corner, corner - glm::vec2(0.4f * float(sx), 0.0f)) - 0.08f);
      d = std::min(d, segment(p, corner, corner - glm::vec2(0.0f, 0.4f * float(sy))) - 0.08f);
    }
  const float dot = glm::length(p) - 0.16f;
  d = std::min(d, dot);
  if (!on) d = std::min(d, segment(p, {-0.85f, -0.85f}, {0.85f, 0.85f}) - 0.08f);
  return d;
}

// A film camera seen from the side: a body, its lens cone and two reels on top.
float director(glm::vec2 p) {
  const float body = roundedBox(p - glm::vec2(-0.15f, -0.2f), {0.5f, 0.32f}, 0.08f);
  const glm::vec2 q = p - glm::vec2(0.55f, -0.2f);
  const float lens = std::max(std::abs(q.y) - (0.12f + 0.28f * std::clamp(q.x / 0.35f, 0.0f, 1.0f)),
                              std::abs(q.x - 0.175f) - 0.175f);
  const float reels = std::min(glm::length(p - glm::vec2(-0.4f, 0.42f)) - 0.2f,
                               glm::length(p - glm::vec2(0.1f, 0.42f)) - 0.2f);
  return std::min({body, lens, reels});
}

}  // namespace

Image uiShape(std::string_view name, int size) {
  if (name == "ui_panel") return fromDistance(size, [](glm::vec2 p) { return roundedBox(p, {0.98f, 0.98f}, 0.22f); });
  if (name == "ui_button")
    return fromDistance(size, [](glm::vec2 p) { return roundedBox(p, {0.96f, 0.96f}, 0.4f); });
  if (name == "ui_circle") return fromDistance(size, [](glm::vec2 p) { return glm::length(p) - 0.96f; });
  if (name == "ui_ring")
    return fromDistance(size, [](glm::vec2 p) { return std::abs(glm::length(p) - 0.86f) - 0.08f; });
  if (name == "icon_zoom_in") return fromDistance(size, [](glm::vec2 p) { return magnifier(p, true); });
  if (name == "icon_zoom_out") return fromDistance(size, [](glm::vec2 p) { return magnifier(p, false); });
  if (name == "icon_autozoom_on") return fromDistance(size, [](glm::vec2 p) { return autoZoom(p, true); });
  if (name == "icon_autozoom_off") return fromDistance(size, [](glm::vec2 p) { return autoZoom(p, false); });
  if (name == "icon_director") return fromDistance(size, director);
  if (name == "icon_back")
    return fromDistance(size, [](glm::vec2 p) {
      return std::min({segment(p, {-0.6f, 0.0f}, {0.65f, 0.0f}), segment(p, {-0.6f, 0.0f}, {-0.1f, 0.5f}),
                       segment(p, {-0.6f, 0.0f}, {-0.1f, -0.5f})}) -
             0.1f;
    });
  if (name == "icon_close")
    return fromDistance(size, [](glm::vec2 p) {
      return std::min(segment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}), segment(p, {-0.55f, 0.55f}, {0.55f, -0.55f})) -
             0.1f;
    });
  return {};
}

}  // namespace fw::texgen

namespace fw {

float generatedSliceBorder(std::string_view name) {
  // Each covers the shape's corner radius and its inset from the texture's edge.
  if (name == "ui_button") return 0.25f;
  if (name == "ui_panel") return 0.15f;
  return 0.0f;
}

}  // namespace fw
