#pragma once
#include "platform/scene/component.h"

namespace fw {

// The advertising controller. It counts the returns to the menu; every third one is the
// moment for a full-screen advertisement.
class EmAds : public Component {
  FW_COMPONENT(EmAds)
 public:
  int AdsCount = 0;
  // How many times the third return came round (the moments an advertisement is due).
  int AdsDue = 0;

  void ShowAd();
};

}  // namespace fw
