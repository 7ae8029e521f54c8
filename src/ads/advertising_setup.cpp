/*
 * Loads the ad configuration, then registers it, the house ads and the local consent service in
 * the world. The configuration's region list, matched against the session locale, sets the consent
 * flag. Links opened from consent are started by a callback and polled by a world system.
 */
#include "ads/advertising_setup.h"

#include <memory>

#include "platform/ads/ads_config.h"
#include "platform/ads/browser_launcher.h"
#include "platform/ads/consent_region.h"
#include "platform/ads/house_ads.h"
#include "platform/ads/local_consent.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"

namespace fw {

bool installAdvertising(World& world, const AdvertisingSetup& setup, std::string& error) {
  auto config = loadAdsConfig(setup.dataDir / "config" / "ads.json", error);
  // Nothing has been registered yet, so a failed load leaves the world unchanged.
  if (!config) return false;
  const bool consentRegion = isConsentRegion(regionFromLocale(sessionLocale()), config->consentRegions);
  world.setService(std::make_shared<AdsConfig>(*config));

  HouseAdsSettings ads;
  ads.cardFolder = setup.dataDir / "ads";
  ads.cardTemplate = setup.cardTemplate;
  HouseAds::install(world, std::move(ads));

  LocalConsentSettings consent;
  consent.answersFile = setup.userFolder / "consent.json";
  consent.consentRegion = consentRegion;
  consent.dialogTemplate = setup.dialogTemplate;
  // Shared by the link callback and the polling system, whose copies keep it alive after this
  // function returns.
  auto browser = std::make_shared<BrowserLauncher>();
  consent.openLink = [browser](const std::string& url, std::function<void()> cannot) {
    const BrowserLauncher::Result r = browser->open(url, [cannot](const std::string& why) {
      logWarning(why);
      if (cannot) cannot();
    });
    // A launch that never starts is reported within the openLink call itself; `cannot` may be
    // empty.
    if (!r.started) {
      logWarning(r.message);
      if (cannot) cannot();
    }
  };
  // An opener that fails does so after it has started.
  world.addSystem([browser](World&) { browser->poll(); });
  LocalConsent::install(world, std::move(consent));
  return true;
}

}  // namespace fw
