#pragma once
// Full-screen advertisements shown between two screens of the app, as an advertising SDK
// offers them: a loader that announces loaded ads, the ad itself (show, destroy, dismissed and
// failed-to-show notifications) and the user's consent to personalised ads. The provider is a
// World service (`world.service<InterstitialAds>()`); its notifications arrive on the main
// thread, during a frame.
#include <memory>
#include <string>

#include "platform/ads/notification.h"

namespace fw {

struct AdRequest {
  std::string adUnitId;  // the ad unit the network assigned to this place in the app
};

class Interstitial {
 public:
  virtual ~Interstitial() = default;

  // Puts the ad over everything; `onDismissed` follows when the user closes it, or
  // `onFailedToShow` if it cannot be shown.
  virtual void show() = 0;
  // Frees the ad and takes it off the screen; it raises nothing afterwards.
  virtual void destroy() = 0;

  Notification<> onDismissed;
  Notification<const std::string&> onFailedToShow;  // why
};

struct AdLoadedArgs {
  std::shared_ptr<Interstitial> interstitial;
};

class InterstitialAdLoader {
 public:
  virtual ~InterstitialAdLoader() = default;

  // Starts loading one ad; one of the two notifications follows, later.
  virtual void loadAd(const AdRequest& request) = 0;

  Notification<const AdLoadedArgs&> onAdLoaded;
  Notification<const std::string&> onAdFailedToLoad;  // why
};

class InterstitialAds {
 public:
  virtual ~InterstitialAds() = default;

  virtual std::shared_ptr<InterstitialAdLoader> makeLoader() = 0;
  // The user's answer to ad personalisation, for every ad from now on.
  virtual void setUserConsent(bool personalisedAds) = 0;
};

}  // namespace fw
