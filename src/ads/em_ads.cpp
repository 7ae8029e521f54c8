/*
 * Runs a loop of callbacks around a single advertisement. RequestAd drops the held ad and starts a
 * load, HandleAdLoaded stores the result and subscribes to its end, and both a dismissal and a
 * failed show lead back to RequestAd. ShowAd only counts and triggers. The consent answer enters
 * through SetAdsPers, which must run before RequestAd so that the load is made under the right
 * setting.
 */
#include "ads/em_ads.h"

#include "platform/ads/ads_config.h"
#include "platform/ads/consent.h"
#include "platform/scene/world.h"

namespace fw {
namespace {

constexpr const char* kConsentHeading = "Ads Personalization";
constexpr const char* kConsentText =
    "When enabled, you'll see ads that are more relevant to you. Otherwise, you will still receive ads, but they "
    "will no longer be tailored toward you.";
constexpr int kReturnsPerAd = 3;

}  // namespace

void EmAds::reflect(TypeBuilder<EmAds>& t) {
  t.base<Component>();
  t.field("AdsCount", &EmAds::AdsCount);
  t.field("AdsPers", &EmAds::AdsPers);
  t.method("ShowAd", &EmAds::ShowAd);
  t.method("ShowGdpr", &EmAds::ShowGdpr);
}

void EmAds::start() {
  if (const AdsConfig* config = world().service<AdsConfig>()) adUnitId = config->interstitialAdUnitId;
  if (InterstitialAds* ads = world().service<InterstitialAds>()) {
    interstitialAdLoader = ads->makeLoader();
    interstitialAdLoader->onAdLoaded.subscribe([this](const AdLoadedArgs& a) { HandleAdLoaded(a); });
  }
  ConsentPackage* consent = world().service<ConsentPackage>();
  // A missing consent service counts as no answer, which leads to the plain request in the last
  // branch.
  const ConsentAnswer stored = consent ? consent->storedAnswer(kConsentId) : ConsentAnswer::None;
  if (stored != ConsentAnswer::None) {
    SetAdsPers(stored == ConsentAnswer::Yes);
    RequestAd();
  } else if (consent && consent->isConsentRegion()) {
    // No request is made here: the sequence makes the first one itself once the dialog is closed
    // and the answer is known.
    startSequence("Consent", ConsentSequence(true));
  } else {
    RequestAd();
  }
}

void EmAds::onDestroy() {
  // The ad's and the loader's notifications call back into this component.
  if (interstitial) interstitial->destroy();
  interstitial.reset();
  interstitialAdLoader.reset();
}

void EmAds::SetAdsPers(bool AP) {
  AdsPers = AP;
  if (InterstitialAds* ads = world().service<InterstitialAds>()) ads->setUserConsent(AP);
}

// Destroys the held ad before asking for another, so at most one is kept. Without a loader it only
// clears the old ad.
void EmAds::RequestAd() {
  if (interstitial) {
    interstitial->destroy();
    interstitial.reset();
  }
  if (interstitialAdLoader) interstitialAdLoader->loadAd(AdRequest{adUnitId});
}

void EmAds::HandleAdLoaded(const AdLoadedArgs& args) {
  interstitial = args.interstitial;
  // A null ad leaves nothing to show or subscribe to; the next due ShowAd finds the pointer empty
  // and requests again.
  if (!interstitial) return;
  interstitial->onDismissed.subscribe([this] { HandleInterstitialDismissed(); });
  interstitial->onFailedToShow.subscribe([this](const std::string& why) { HandleInterstitialFailedToShow(why); });
}

void EmAds::HandleInterstitialDismissed() { RequestAd(); }

void EmAds::HandleInterstitialFailedToShow(const std::string&) { RequestAd(); }

void EmAds::ShowAd() {
  ++AdsCount;
  // At or past the mark, so that a count set above it in scene data cannot stop the ads for good.
  if (AdsCount < kReturnsPerAd) return;
  // With AdsCount starting at 0, the first two calls return above and the third reaches 3 and gets
  // here. If no ad is loaded yet, this turn goes to a new request and the count still restarts, so
  // the next attempt is three calls later.
  ++AdsDue;
  if (interstitial)
    interstitial->show();
  else
    RequestAd();
  AdsCount = 0;
}

void EmAds::ShowGdpr() { startSequence("Consent", ConsentSequence(false)); }

Sequence EmAds::ConsentSequence(bool First) {
  ConsentPackage* consent = world().service<ConsentPackage>();
  if (!consent) co_return;
  const AdsConfig* config = world().service<AdsConfig>();
  // The toggle shows the stored answer, so that closing the dialog untouched keeps it; it starts on
  // only when there is none yet.
  ConsentDialog dialog;
  dialog.addToggleSection(kConsentId, kConsentHeading, kConsentText,
                          consent->storedAnswer(kConsentId) != ConsentAnswer::No);
  dialog.addPrivacyPolicyLink(config ? config->privacyPolicyUrl : std::string());
  const ConsentDialogHandle open = consent->show(dialog);
  while (!open.isClosed()) co_await nextFrame();
  // The answer is read back from the package after closing, not from the dialog; anything but Yes,
  // including no answer at all, counts as refusal.
  const bool granted = consent->storedAnswer(kConsentId) == ConsentAnswer::Yes;
  if (First) {
    SetAdsPers(granted);
    RequestAd();
  } else if (granted != AdsPers) {
    SetAdsPers(granted);
  }
}

}  // namespace fw
