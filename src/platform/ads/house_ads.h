#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/interstitial_ads.h"
#include "platform/scene/node.h"

namespace fw {

class World;
class HouseAdLoader;

struct HouseAdsSettings {
  std::filesystem::path cardFolder;  // data/ads: one card per *.json file
  Ref<Node> cardTemplate;            // the overlay, a HouseAdView on its root
  double loadDelay = 0.5;            // seconds of frame time from a request to its notification
};

// The ad provider that ships: the app's own cards from the data folder, taken in turn, one per
// request. The file is read off the frame loop; the notification comes `loadDelay` seconds of
// frame time after the request, from the world's systems step. A shown card is a clone of the
// overlay template placed last under the scene's canvas, so it covers the whole UI.
//
// House cards do not depend on who looks at them; the personalisation answer is kept so that
// the app's choice can be seen, and changes nothing else.
class HouseAds : public InterstitialAds, public std::enable_shared_from_this<HouseAds> {
 public:
  // Makes the provider, registers it as the world's InterstitialAds and delivers its loads
  // every frame.
  static std::shared_ptr<HouseAds> install(World& world, HouseAdsSettings settings);

  HouseAds(World& world, HouseAdsSettings settings);

  std::shared_ptr<InterstitialAdLoader> makeLoader() override;
  void setUserConsent(bool personalisedAds) override { consent_ = personalisedAds; }

  // Unset until the app tells it anything.
  std::optional<bool> userConsent() const { return consent_; }
  // Raises the notifications of the loads whose delay has passed.
  void deliverDueLoads();

 private:
  friend class HouseAdLoader;

  World& world_;
  HouseAdsSettings settings_;
  std::vector<std::weak_ptr<HouseAdLoader>> loaders_;
  size_t nextCard_ = 0;
  std::optional<bool> consent_;
};

}  // namespace fw
