#pragma once
#include "platform/ads/house_card.h"
#include "platform/scene/component.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace fw {

// The root of the house-ad overlay template: the parts a card fills in, and the close control,
// which appears only after `CloseDelay` seconds so that the card is seen before it is closed.
class HouseAdView : public Component {
  FW_COMPONENT(HouseAdView)
 public:
  Ref<UiImage> Backdrop;
  Ref<UiImage> Panel;
  Ref<UiImage> Picture;
  Ref<UiText> Headline;
  Ref<UiText> Body;
  Ref<UiButton> Close;
  float CloseDelay = 1.5f;

  void present(const HouseCard& card);
  float shownFor() const { return shownFor_; }
  void update() override;

 private:
  float shownFor_ = 0.0f;
};

}  // namespace fw
