/*
 * Serves the app's own cards as interstitial ads. A request takes the next turn, starts reading
 * that card and notes when it falls due. The system added by install then has the live loaders
 * hand over what is due, as a ready ad or as an error. The ad clones the template under the
 * scene's canvas when shown, and removes the clone when the user closes it or the ad is destroyed
 * or dropped.
 */
#include "platform/ads/house_ads.h"

#include <cstdio>
#include <future>

#include "platform/ads/house_ad_view.h"
#include "platform/core/log.h"
#include "platform/core/threads.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_canvas.h"

namespace fw {

// Named outside the file's private namespace: HouseAdLoader, which has linkage, holds one.
struct CardRead {
  // Empty when the read failed; error then says why.
  std::optional<HouseCard> card;
  std::string error;
};

namespace {

// The `turn`-th card of the folder, counting round.
CardRead readCardInTurn(const std::filesystem::path& folder, size_t turn) {
  // The folder is listed afresh for each request, so cards added or removed during the run count.
  // With three files, turns 0 to 4 give files 0, 1, 2, 0, 1.
  CardRead r;
  const auto files = listHouseCards(folder);
  if (files.empty()) {
    r.error = folder.string() + ": no house ad cards";
    return r;
  }
  r.card = readHouseCard(files[turn % files.size()], r.error);
  return r;
}

UiCanvas* sceneCanvas(const World& world) {
  for (UiCanvas* c : world.componentsOf<UiCanvas>())
    if (!c->node().isTemplate() && c->node().activeInHierarchy()) return c;
  return nullptr;
}

class HouseInterstitial : public Interstitial, public std::enable_shared_from_this<HouseInterstitial> {
 public:
  HouseInterstitial(World& world, Ref<Node> cardTemplate, HouseCard card)
      : world_(world), template_(std::move(cardTemplate)), card_(std::move(card)) {}

  void show() override {
    if (destroyed_) return;
    const auto self = shared_from_this();  // a handler may drop the last reference
    // shown_ is set only once the overlay is up, so a show that failed can be tried again with the
    // same ad.
    if (shown_) return onFailedToShow.raise("this ad has been shown already");
    UiCanvas* canvas = sceneCanvas(world_);
    if (!canvas) return onFailedToShow.raise("no UI canvas in the scene to show the ad on");
    if (!template_) return onFailedToShow.raise("no house ad template");
    Node& overlay = world_.instantiateUnder(*template_, &canvas->node());
    HouseAdView* view = overlay.get<HouseAdView>();
    UiButton* close = view ? view->Close.get() : nullptr;
    if (!close) {
      // The clone is in the scene by now, so it has to go before the failure is reported.
      world_.destroyImmediate(overlay);
      return onFailedToShow.raise("the house ad template needs a HouseAdView with a Close button");
    }
    view->present(card_);
    // With a shared_ptr the button would keep the ad alive, and dropping the ad would no longer
    // take its overlay down.
    std::weak_ptr<HouseInterstitial> weak = self;
    close->addListener([weak] {
      if (auto ad = weak.lock()) ad->dismiss();
    });
    overlay_ = &overlay;
    shown_ = true;
  }

  void destroy() override {
    destroyed_ = true;
    onDismissed.clear();
    onFailedToShow.clear();
    removeOverlay();
  }

  ~HouseInterstitial() override { removeOverlay(); }

 private:
  void dismiss() {
    // removeOverlay empties overlay_, so a second click ends here and onDismissed is raised once.
    if (!overlay_) return;
    const auto self = shared_from_this();
    removeOverlay();
    onDismissed.raise();
  }

  void removeOverlay() {
    if (Node* n = overlay_.get()) world_.destroy(*n);
    overlay_ = nullptr;
  }

  World& world_;
  Ref<Node> template_;
  HouseCard card_;
  Ref<Node> overlay_;
  bool shown_ = false;
  bool destroyed_ = false;
};

}  // namespace

class HouseAdLoader : public InterstitialAdLoader {
 public:
  explicit HouseAdLoader(std::weak_ptr<HouseAds> ads) : ads_(std::move(ads)) {}

  void loadAd(const AdRequest&) override {
    auto ads = ads_.lock();
    if (!ads) return;
    // The turn is taken here and not in the read, so cards follow the order of requests across all
    // loaders, whichever read finishes first.
    const size_t turn = ads->nextCard_++;
    // Without threads the card is read when it is due.
    const std::launch how = kHaveThreads ? std::launch::async : std::launch::deferred;
    // std::async copies the folder path and the turn, so the reading thread never touches the
    // provider's settings.
    pending_.push_back({std::async(how, readCardInTurn, ads->settings_.cardFolder, turn),
                        ads->world_.clock().time() + ads->settings_.loadDelay});
  }

  void deliverDue(HouseAds& ads) {
    // The small slack absorbs rounding in summed frame times: 0.1 added ten times in double gives
    // slightly less than 1.
    const double now = ads.world_.clock().time() + 1e-9;
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->due <= now) {
        due.push_back(std::move(*it));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    // A handler may ask for the next ad at once: the due loads are out of the list by now.
    for (Pending& p : due) {
      // Waits here if the read takes longer than the delay. A deferred read runs at this point, on
      // the calling thread.
      CardRead r = p.card.get();
      if (!r.card) {
        logWarning("house ad: " + r.error);
        onAdFailedToLoad.raise(r.error);
        continue;
      }
      onAdLoaded.raise(
          AdLoadedArgs{std::make_shared<HouseInterstitial>(ads.world_, ads.settings_.cardTemplate, std::move(*r.card))});
    }
  }

 private:
  struct Pending {
    std::future<CardRead> card;
    double due;
  };
  std::weak_ptr<HouseAds> ads_;
  std::vector<Pending> pending_;
};

std::shared_ptr<HouseAds> HouseAds::install(World& world, HouseAdsSettings settings) {
  auto ads = std::make_shared<HouseAds>(world, std::move(settings));
  world.setService<InterstitialAds>(ads);
  world.setService<HouseAds>(ads);
  // The system must not own the provider; once its last owner lets go, the system does nothing.
  std::weak_ptr<HouseAds> weak = ads;
  world.addSystem([weak](World&) {
    if (auto a = weak.lock()) a->deliverDueLoads();
  });
  return ads;
}

HouseAds::HouseAds(World& world, HouseAdsSettings settings) : world_(world), settings_(std::move(settings)) {}

std::shared_ptr<InterstitialAdLoader> HouseAds::makeLoader() {
  // Needs a provider held by a shared_ptr, as install makes it. Otherwise the loader's pointer is
  // empty and loadAd does nothing.
  auto loader = std::make_shared<HouseAdLoader>(weak_from_this());
  loaders_.push_back(loader);
  return loader;
}

void HouseAds::deliverDueLoads() {
  // Handlers run only after this pass, because one may call makeLoader, which grows loaders_ and
  // would invalidate the iterator. The shared pointers also keep each loader alive while it
  // delivers.
  std::vector<std::shared_ptr<HouseAdLoader>> live;
  for (auto it = loaders_.begin(); it != loaders_.end();) {
    if (auto l = it->lock()) {
      live.push_back(std::move(l));
      ++it;
    } else {
      it = loaders_.erase(it);
    }
  }
  for (auto& l : live) l->deliverDue(*this);
}

}  // namespace fw
