#pragma once
#include <memory>
#include <string>

#include "platform/ads/interstitial_ads.h"
#include "platform/scene/component.h"
#include "platform/scene/sequence.h"

namespace fw {

// The advertising controller. It keeps one full-screen advertisement loaded in advance, shows
// it on every third return to the menu and loads a fresh one after each, and asks where the law
// wants it whether ads may be personalised. It works through the world's InterstitialAds,
// ConsentPackage and AdsConfig services; without them it only counts the returns.
class EmAds : public Component {
  FW_COMPONENT(EmAds)
 public:
  static constexpr const char* kConsentId = "Ads";

  int AdsCount = 0;
  bool AdsPers = true;
  // Show attempts made so far (every third return).
  int AdsDue = 0;

  void ShowAd();
  void ShowGdpr();

  void HandleAdLoaded(const AdLoadedArgs& args);
  void HandleInterstitialDismissed();
  void HandleInterstitialFailedToShow(const std::string& why);

  bool holdsInterstitial() const { return interstitial != nullptr; }

  void start() override;
  void onDestroy() override;

 private:
  void RequestAd();
  void SetAdsPers(bool AP);
  Sequence ConsentSequence(bool First);

  std::string adUnitId;
  std::shared_ptr<Interstitial> interstitial;
  std::shared_ptr<InterstitialAdLoader> interstitialAdLoader;
};

}  // namespace fw
