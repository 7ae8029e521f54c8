/*
 * Turns laid-out UI elements into clipped quads. drawUi lays out the world once, then for each
 * element draws the image, the text and, on the edited label, the caret, so that later parts lie
 * over earlier ones. Images go out whole or in nine slices and glyphs come from the text layout,
 * but they all pass through addClipped. labelBox runs the same text path and drops the quads, so
 * measured and drawn boxes agree.
 */
#include "platform/ui/ui_drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/render/draw_list.h"
#include "platform/render/text_layout.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_text_input.h"

namespace fw {
namespace {

// Cuts a quad to the clip box, moving its texture coordinates with its edges; false when
// nothing is left.
bool clipQuad(UiQuad& q, const glm::vec4& clip) {
  // The clip box holds its minimum corner in x, y and its maximum corner in z, w.
  const glm::vec2 lo(std::max(q.min.x, clip.x), std::max(q.min.y, clip.y));
  const glm::vec2 hi(std::min(q.max.x, clip.z), std::min(q.max.y, clip.w));
  // This also rejects a quad without width or height, which would make the divisions below divide
  // by zero.
  if (hi.x <= lo.x || hi.y <= lo.y) return false;
  const glm::vec2 size = q.max - q.min;
  const glm::vec2 uvSize = q.uvMax - q.uvMin;
  const glm::vec2 t0 = (lo - q.min) / size;
  const glm::vec2 t1 = (hi - q.min) / size;
  // uvMax goes first because both lines need the old uvMin. A quad from x 0 to 100 with u 0 to 1,
  // cut to 25..100, has t0 0.25 and t1 1, so u becomes 0.25 to 1.
  q.uvMax = q.uvMin + uvSize * t1;
  q.uvMin = q.uvMin + uvSize * t0;
  q.min = lo;
  q.max = hi;
  return true;
}

void addClipped(std::vector<UiQuad>& out, UiQuad q, const glm::vec4& clip) {
  if (clipQuad(q, clip)) out.push_back(std::move(q));
}

// Nine quads: the corners keep the picture's own proportions, the edges stretch one way and
// the middle both.
void drawSliced(const UiQuad& whole, float border, const glm::vec4& clip, std::vector<UiQuad>& out) {
  const glm::vec2 size = whole.max - whole.min;
  // The border is a fraction of the picture; beyond one half, opposite corners would overlap.
  const float b = std::clamp(border, 0.0f, 0.5f);
  // One length serves both axes, taken from the shorter side. A border of 0.25 on a 200 x 80 quad
  // at the origin gives 20 pixels: x is cut at 20 and 180, y at 20 and 60.
  const float corner = b * std::min(size.x, size.y);
  const float xs[4] = {whole.min.x, whole.min.x + corner, whole.max.x - corner, whole.max.x};
  const float ys[4] = {whole.min.y, whole.min.y + corner, whole.max.y - corner, whole.max.y};
  const glm::vec2 uvSize = whole.uvMax - whole.uvMin;
  const float us[4] = {whole.uvMin.x, whole.uvMin.x + b * uvSize.x, whole.uvMax.x - b * uvSize.x, whole.uvMax.x};
  const float vs[4] = {whole.uvMin.y, whole.uvMin.y + b * uvSize.y, whole.uvMax.y - b * uvSize.y, whole.uvMax.y};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // With a border of 0.5 the middle strip across the shorter side has no extent, so its cells
      // are skipped.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      UiQuad q = whole;
      q.min = {xs[i], ys[j]};
      q.max = {xs[i + 1], ys[j + 1]};
      q.uvMin = {us[i], vs[j]};
      q.uvMax = {us[i + 1], vs[j + 1]};
      addClipped(out, std::move(q), clip);
    }
}

void drawImage(const UiElement& e, const UiImage& img, std::vector<UiQuad>& out) {
  UiQuad q;
  q.min = e.screenMin;
  q.max = e.screenMax;
  q.color = img.displayColor();
  q.color.a *= e.alpha;
  if (q.color.a <= 0.0f) return;
  // Without a picture the quad keeps its default texture and coordinates and is drawn in the
  // display colour alone.
  const Picture* p = img.picture.get();
  if (p) {
    q.texture.name = p->texture;
    q.uvMin = {p->uv.x, p->uv.y};
    q.uvMax = {p->uv.z, p->uv.w};
  }
  if (p && p->border > 0.0f) {
    drawSliced(q, p->border, e.clip, out);
    return;
  }
  addClipped(out, std::move(q), e.clip);
}

TextStyle labelStyle(const UiElement& e, const UiText& text) {
  TextStyle style;
  // The font size goes in unscaled; drawText hands the element's scale to the TextLayout instead.
  style.pixelSize = text.fontSize;
  style.color = text.color;
  style.color.a *= e.alpha;
  style.align = text.align;
  style.anchor = TextAnchor::Middle;
  style.bold = text.bold;
  return style;
}

// The vertical middle matches the Middle anchor set in labelStyle; x is the edge the text aligns
// to, or else the centre.
glm::vec2 labelAnchor(const UiElement& e, const UiText& text) {
  const float y = 0.5f * (e.screenMin.y + e.screenMax.y);
  float x = 0.5f * (e.screenMin.x + e.screenMax.x);
  if (text.align == TextAlign::Left) x = e.screenMin.x;
  if (text.align == TextAlign::Right) x = e.screenMax.x;
  return {x, y};
}

// Returns the text's box in pixels.
TextBox drawText(const UiElement& e, const UiText& text, std::vector<UiQuad>& out) {
  const TextLayout layout(FontAtlas::defaultAtlas(), e.scale);
  const TextStyle style = labelStyle(e, text);
  const glm::vec2 at = labelAnchor(e, text);
  std::vector<UiQuad> glyphs;
  const std::string shown = text.displayedText(layout, e.screenMax.x - e.screenMin.x);
  const TextBox box = layout.layout(shown, at, style, glyphs);
  // Zero alpha drops just the glyph quads. The layout has already run, so the caret and labelBox
  // still get a box.
  if (style.color.a > 0.0f)
    for (UiQuad& q : glyphs) addClipped(out, std::move(q), e.clip);
  // Tests the label's own text, not what displayedText made of it. An empty label yields a point
  // at the anchor, and the caret starts there.
  if (text.text.empty()) return TextBox{at, at};
  return box;
}

void drawCaret(const UiElement& e, const UiText& text, const TextBox& box, double time, std::vector<UiQuad>& out) {
  // Blinks: on for half of every second.
  if (std::fmod(time, 1.0) >= 0.5) return;
  const float height = text.fontSize * e.scale;
  // At least one pixel, so the caret does not vanish at small scales; a 50 pixel tall caret is 4
  // wide.
  const float width = std::max(1.0f, 0.08f * height);
  const float midY = 0.5f * (e.screenMin.y + e.screenMax.y);
  UiQuad q;
  q.min = {box.max.x + 0.1f * width, midY - 0.5f * height};
  q.max = {q.min.x + width, midY + 0.5f * height};
  q.color = text.color;
  q.color.a *= e.alpha;
  addClipped(out, std::move(q), e.clip);
}

}  // namespace

TextBox labelBox(const UiElement& e, const UiText& text) {
  std::vector<UiQuad> glyphs;
  return drawText(e, text, glyphs);
}

void drawUi(World& world, DrawList& out, int screenWidth, int screenHeight) {
  const UiEventSystem* events = world.service<UiEventSystem>();
  const UiTextInput* editing = events ? events->focusedInput() : nullptr;
  // Stays null when no input is focused, and then no label gets a caret.
  const UiText* editedLabel = editing ? editing->textComponent.get() : nullptr;
  for (const UiElement& e : layoutUi(world, glm::vec2(float(screenWidth), float(screenHeight)))) {
    if (const UiImage* img = e.node->get<UiImage>(); img && img->enabled()) drawImage(e, *img, out.ui);
    if (const UiText* text = e.node->get<UiText>(); text && text->enabled()) {
      const TextBox box = drawText(e, *text, out.ui);
      if (text == editedLabel) drawCaret(e, *text, box, world.clock().unscaledTime(), out.ui);
    }
  }
}

}  // namespace fw
