#pragma once
#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/ui/picture.h"

namespace fw {

// A picture or a plain colour filling its rectangle. Two timed fades sit on top of `color`
// without changing it: a colour tint (pressed looks, darkened selections) and an alpha.
class UiImage : public Component {
  FW_COMPONENT(UiImage)
 public:
  PicturePtr picture;
  glm::vec4 color{1.0f};
  bool raycastTarget = true;

  // Fades the alpha multiplier to `alpha` over `duration` seconds.
  void crossFadeAlpha(float alpha, float duration);
  float fadeAlpha() const { return alpha_.value.x; }
  // Fades the tint to `tint` over `duration` seconds; without `useAlpha` the tint's alpha stays.
  void crossFadeColor(const glm::vec4& tint, float duration, bool useAlpha = true);
  const glm::vec4& fadeTint() const { return tint_.value; }
  // What is drawn: colour times tint, alpha times the alpha fade.
  glm::vec4 displayColor() const;
  void update() override;

 private:
  struct Fade {
    glm::vec4 value{1.0f};
    glm::vec4 from{1.0f};
    glm::vec4 to{1.0f};
    float time = 0.0f;
    float duration = 0.0f;
    void start(const glm::vec4& target, float d);
    void step(float dt);
  };
  Fade alpha_;
  Fade tint_;
};

}  // namespace fw
