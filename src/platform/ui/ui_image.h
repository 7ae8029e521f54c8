#pragma once
#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/ui/picture.h"

namespace fw {

// A picture or a plain colour filling its rectangle.
class UiImage : public Component {
  FW_COMPONENT(UiImage)
 public:
  PicturePtr picture;
  glm::vec4 color{1.0f};
  bool raycastTarget = true;

  // Fades the alpha multiplier to `alpha` over `duration` seconds.
  void crossFadeAlpha(float alpha, float duration);
  float fadeAlpha() const { return fadeAlpha_; }
  void update() override;

 private:
  float fadeAlpha_ = 1.0f;
  float fadeFrom_ = 1.0f;
  float fadeTo_ = 1.0f;
  float fadeTime_ = 0.0f;
  float fadeDuration_ = 0.0f;
};

}  // namespace fw
