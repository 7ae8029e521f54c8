#pragma once
#include <glm/glm.hpp>

#include "platform/ads/consent.h"
#include "platform/scene/component.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"

namespace fw {

// The root of the consent dialog template: one section (heading, text and a toggle switch),
// the privacy-policy link and the close control.
class ConsentDialogView : public Component {
  FW_COMPONENT(ConsentDialogView)
 public:
  Ref<UiText> Heading;
  Ref<UiText> Text;
  Ref<UiButton> Toggle;
  Ref<UiImage> ToggleTrack;
  Ref<UiRect> ToggleKnob;
  Ref<UiButton> PrivacyLink;
  Ref<UiText> PrivacyLinkLabel;  // the link's caption; says so when no browser opened
  float LinkNotOpenedFontSize = 28.0f;
  Ref<UiButton> Close;
  glm::vec4 TrackOnColor{0.25f, 0.75f, 0.45f, 1.0f};
  glm::vec4 TrackOffColor{0.35f, 0.37f, 0.45f, 1.0f};
  float KnobTravel = 50.0f;  // the knob's x offset from the track's centre

  void present(const ConsentSection& section, bool showPrivacyLink);
  bool toggleOn() const { return on_; }
  void setToggle(bool on);
  // The link's caption tells that no browser opened and gives the address to visit.
  void showLinkNotOpened(const std::string& url);

 private:
  bool on_ = false;
};

}  // namespace fw
