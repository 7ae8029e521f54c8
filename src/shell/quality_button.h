#pragma once
#include "platform/scene/component.h"
#include "platform/ui/ui_text.h"

namespace fw {

// The menu's quality setting: "QUALITY: AUTO" lets adaptive quality trade sparks, resolution
// and bloom for a steady frame rate under load; "QUALITY: FULL" keeps the full picture. Each tap
// switches, and the choice is kept in the preferences under kPreferenceKey (1: auto) for the
// next start, which reads it before the first frame.
class QualityButton : public Component {
  FW_COMPONENT(QualityButton)
 public:
  static constexpr const char* kPreferenceKey = "AQ";
  Ref<UiText> Label;

  void Toggle();
  void start() override;

 private:
  void showSetting();
};

}  // namespace fw
