#include "platform/ui/ui_image.h"

#include <algorithm>

namespace fw {

void UiImage::reflect(TypeBuilder<UiImage>& t) {
  t.base<Component>();
  t.field("picture", &UiImage::picture);
  t.field("color", &UiImage::color);
  t.field("raycastTarget", &UiImage::raycastTarget);
}

void UiImage::crossFadeAlpha(float alpha, float duration) {
  fadeFrom_ = fadeAlpha_;
  fadeTo_ = alpha;
  fadeTime_ = 0.0f;
  fadeDuration_ = duration;
  if (duration <= 0.0f) fadeAlpha_ = alpha;
}

void UiImage::update() {
  if (fadeDuration_ <= 0.0f || fadeTime_ >= fadeDuration_) return;
  fadeTime_ = std::min(fadeTime_ + dt(), fadeDuration_);
  fadeAlpha_ = fadeFrom_ + (fadeTo_ - fadeFrom_) * (fadeTime_ / fadeDuration_);
}

}  // namespace fw
