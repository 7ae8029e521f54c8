/*
 * Follows a house ad through its life: card files on disk, a delayed load, an overlay on the
 * canvas, and dismissal or destruction. HouseAds makes loaders, a loader delivers an Interstitial
 * through its events, and show() puts a HouseAdView on the canvas. Time moves only when a test
 * steps the world, so delays are exact frame counts. The parameterised suite covers card files
 * that cannot be used, and the last test reads the cards that ship with the game.
 */
#include <gtest/gtest.h>

#include "ads_world.h"
#include "platform/ads/house_card.h"

namespace fw::test {
namespace {

// A loader with what it delivered.
struct LoaderProbe {
  // The handlers capture this, so a probe must stay where it was built and must not be copied or
  // moved.
  explicit LoaderProbe(HouseAds& ads) : loader(ads.makeLoader()) {
    loader->onAdLoaded.subscribe([this](const AdLoadedArgs& a) { loaded.push_back(a.interstitial); });
    loader->onAdFailedToLoad.subscribe([this](const std::string& why) { failures.push_back(why); });
  }
  std::shared_ptr<InterstitialAdLoader> loader;
  std::vector<std::shared_ptr<Interstitial>> loaded;
  std::vector<std::string> failures;
};

class HouseAdsTest : public testing::Test {
 protected:
  HouseAdsTest() : game("house") {
    game.writeCard("a.json", "Alpha");
    game.writeCard("b.json", "Beta");
  }
  // Loads one ad and waits for it.
  std::shared_ptr<Interstitial> loadOne(LoaderProbe& probe) {
    probe.loader->loadAd({"unit"});
    // Half a second is 30 frames, which is exactly the default load delay of installAds().
    game.runFor(0.5);
    EXPECT_EQ(probe.loaded.size(), 1u);
    auto ad = probe.loaded.empty() ? nullptr : probe.loaded.back();
    // Emptying the list keeps the count at one for the next call and leaves the caller with the
    // only reference the test holds.
    probe.loaded.clear();
    return ad;
  }
  AdsWorld game;
};

TEST_F(HouseAdsTest, LoadArrivesAfterItsDelayOfFrameTime) {
  LoaderProbe probe(game.installAds(0.5));
  // These frames pass before the request, so a delay counted from the start of the world would end
  // too early and fail below.
  game.steps(3);
  probe.loader->loadAd({"unit"});
  // 29 frames are about 0.483 s, just short of 0.5 s; the next one reaches it.
  game.steps(29);
  EXPECT_TRUE(probe.loaded.empty());
  game.steps(1);
  ASSERT_EQ(probe.loaded.size(), 1u);
  EXPECT_TRUE(probe.failures.empty());
}

TEST_F(HouseAdsTest, CardGoesOverTheWholeUiAndClosesOnlyAfterAMoment) {
  Node& menu = game.world.createNode("Menu", game.canvas);
  // The menu is larger than the 1080 by 1920 screen, so without the card on top it would take the
  // touch tested below.
  menu.add<UiRect>().sizeDelta = {2000, 3000};
  menu.add<UiImage>();
  LoaderProbe probe(game.installAds());
  auto ad = loadOne(probe);
  int dismissed = 0;
  ad->onDismissed.subscribe([&] { ++dismissed; });
  ad->show();

  HouseAdView* card = game.shownCard();
  ASSERT_TRUE(card);
  // Later children lie over earlier ones, so the card has to be the last child of the canvas.
  EXPECT_EQ(game.canvas->child(game.canvas->childCount() - 1), &card->node());
  EXPECT_EQ(card->Headline->text, "Alpha");
  Node* hit = game.ui->hitTest(game.world, {540, 960});
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit == &card->node() || hit->isDescendantOf(&card->node()));

  game.runFor(1.0);
  // The close button stays hidden after one second and is there after two, so the card cannot be
  // dismissed at once by a stray tap.
  EXPECT_FALSE(card->Close->node().activeInHierarchy());
  game.runFor(1.0);
  ASSERT_TRUE(card->Close->node().activeInHierarchy());
  EXPECT_EQ(dismissed, 0);
  card->Close->click();
  EXPECT_EQ(dismissed, 1);
  game.steps(1);
  EXPECT_FALSE(game.shownCard());
}

TEST_F(HouseAdsTest, CardsComeInTurn) {
  LoaderProbe probe(game.installAds());
  std::vector<std::string> headlines;
  for (int i = 0; i < 3; ++i) {
    auto ad = loadOne(probe);
    ad->show();
    headlines.push_back(game.shownCard()->Headline->text);
    ad->destroy();
    // A destroyed card goes at the end of the frame. Without this step the old one could still be
    // found on the next round.
    game.steps(1);
  }
  // With two cards the third load wraps round to the first.
  EXPECT_EQ(headlines, (std::vector<std::string>{"Alpha", "Beta", "Alpha"}));
}

TEST_F(HouseAdsTest, HandlerMayDropTheLastReferenceWhileTheAdRaises) {
  LoaderProbe probe(game.installAds());
  auto ad = loadOne(probe);
  std::weak_ptr<Interstitial> watch = ad;
  // The handler captures ad by reference and drops it in the middle of the event, so the ad must
  // keep itself alive until the event has been raised.
  ad->onDismissed.subscribe([&] {
    ad->destroy();
    ad.reset();
  });
  ad->show();
  HouseAdView* card = game.shownCard();
  game.runFor(2.0);
  card->Close->click();
  // Nothing else may hold on to the ad once the click returns, neither the card nor the service.
  EXPECT_TRUE(watch.expired());
  game.steps(1);
  EXPECT_FALSE(game.shownCard());
}

TEST_F(HouseAdsTest, FailsToShowWithoutACanvasOrASecondTime) {
  LoaderProbe probe(game.installAds());
  auto ad = loadOne(probe);
  std::vector<std::string> failures;
  ad->onFailedToShow.subscribe([&](const std::string& why) { failures.push_back(why); });
  ad->show();
  // The first card is still up; the second call only reports a failure, because an ad can be shown
  // once.
  ad->show();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("shown already"), std::string::npos);

  auto next = loadOne(probe);
  next->onFailedToShow.subscribe([&](const std::string& why) { failures.push_back(why); });
  // A fresh ad is used here, so the failure comes from the missing canvas and not from a repeated
  // show.
  game.world.destroy(*game.canvas);
  game.steps(1);
  next->show();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[1].find("canvas"), std::string::npos);
}

TEST_F(HouseAdsTest, DestroyedAdLeavesTheScreenAndRaisesNothing) {
  LoaderProbe probe(game.installAds());
  auto ad = loadOne(probe);
  int raised = 0;
  ad->onDismissed.subscribe([&] { ++raised; });
  ad->onFailedToShow.subscribe([&](const std::string&) { ++raised; });
  ad->show();
  ad->destroy();
  // Showing a destroyed ad is silent, unlike showing a live one twice, which raises
  // onFailedToShow.
  ad->show();
  game.steps(1);
  EXPECT_FALSE(game.shownCard());
  EXPECT_EQ(raised, 0);
}

TEST_F(HouseAdsTest, LoaderGoneBeforeItsLoadArrives) {
  HouseAds& ads = game.installAds();
  {
    LoaderProbe probe(ads);
    probe.loader->loadAd({"unit"});
  }
  // The delay of 0.5 s runs out with the loader and its probe gone. The pending load must neither
  // call their handlers nor log anything.
  game.runFor(1.0);
  EXPECT_TRUE(game.messages.empty());
}

TEST_F(HouseAdsTest, UnsetConsentUntilTold) {
  HouseAds& ads = game.installAds();
  EXPECT_FALSE(ads.userConsent().has_value());
  ads.setUserConsent(false);
  // The value is an optional, so this tells a stored refusal from an answer that was never given.
  EXPECT_EQ(ads.userConsent(), false);
}

struct BadCards {
  const char* name;
  std::vector<std::pair<const char*, const char*>> files;  // (file, contents); empty: no cards
  // A part of the expected failure text, not the whole message.
  const char* reason;
};

class HouseAdsLoadFailure : public testing::TestWithParam<BadCards> {};

TEST_P(HouseAdsLoadFailure, IsReportedAndNothingLoads) {
  AdsWorld game(std::string("fail_") + GetParam().name);
  for (const auto& [file, text] : GetParam().files) game.writeFile(game.cards() / file, text);
  LoaderProbe probe(game.installAds());
  probe.loader->loadAd({"unit"});
  game.runFor(0.5);
  EXPECT_TRUE(probe.loaded.empty());
  ASSERT_EQ(probe.failures.size(), 1u);
  EXPECT_NE(probe.failures[0].find(GetParam().reason), std::string::npos) << probe.failures[0];
  // The failure is also logged, and only once.
  ASSERT_EQ(game.messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, HouseAdsLoadFailure,
    testing::Values(BadCards{"none", {}, "no house ad cards"},
                    BadCards{"broken", {{"a.json", "{\"headline\": \"x\","}}, "a.json: not a JSON object"},
                    BadCards{"no_headline", {{"a.json", "{\"text\": \"x\"}"}}, "needs \"headline\""},
                    BadCards{"empty_text", {{"a.json", "{\"headline\": \"x\", \"text\": \"\"}"}}, "\"text\" must be"},
                    BadCards{"bad_colour",
                             {{"a.json", "{\"headline\": \"x\", \"text\": \"y\", \"panel\": [1, 2, 0]}"}},
                             "\"panel\" values"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HouseCardData, ShippedCardsAreReadable) {
  const auto files = listHouseCards(std::filesystem::path(FW_SOURCE_DATA_DIR) / "ads");
  // The count is fixed, so adding or removing a shipped card means changing it here.
  ASSERT_EQ(files.size(), 3u);
  for (const auto& f : files) {
    std::string error;
    const auto card = readHouseCard(f, error);
    ASSERT_TRUE(card) << error;
    EXPECT_FALSE(card->picture.empty()) << f;
  }
}

}  // namespace
}  // namespace fw::test
