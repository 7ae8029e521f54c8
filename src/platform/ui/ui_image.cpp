/*
 * Runs two independent fades, one for alpha and one for tint. update advances them and
 * displayColor multiplies them onto `color`, which stays unchanged.
 */
#include "platform/ui/ui_image.h"

#include <algorithm>

namespace fw {

void UiImage::reflect(TypeBuilder<UiImage>& t) {
  t.base<Component>();
  t.field("picture", &UiImage::picture);
  t.field("color", &UiImage::color);
  t.field("raycastTarget", &UiImage::raycastTarget);
}

void UiImage::Fade::start(const glm::vec4& target, float d) {
  // Starts from the current value, so a fade that interrupts another continues without a jump.
  from = value;
  to = target;
  time = 0.0f;
  duration = d;
  if (d <= 0.0f) value = target;
}

void UiImage::Fade::step(float dt) {
  if (duration <= 0.0f || time >= duration) return;
  // Capped so that the last step has a ratio of exactly 1.
  time = std::min(time + dt, duration);
  value = from + (to - from) * (time / duration);
}

void UiImage::crossFadeAlpha(float alpha, float duration) { alpha_.start(glm::vec4(alpha), duration); }

void UiImage::crossFadeColor(const glm::vec4& tint, float duration, bool useAlpha) {
  glm::vec4 target = tint;
  // Keeps the tint's present alpha.
  if (!useAlpha) target.a = tint_.value.a;
  tint_.start(target, duration);
}

glm::vec4 UiImage::displayColor() const {
  glm::vec4 c = color * tint_.value;
  c.a *= alpha_.value.x;
  return c;
}

void UiImage::update() {
  alpha_.step(unscaledDt());
  tint_.step(unscaledDt());
}

}  // namespace fw
