/*
 * Tests the advertising controller against house ads, local consent and a configuration set up in
 * a test world. CountingAds sits between the controller and the house ads, so a test can count
 * loads and consent calls while cards still load and show. The fixture's start registers the
 * services and runs the controller's first frame; a test then calls ShowAd or ShowGdpr, clicks the
 * views and steps time. The restart tests open the folder of an earlier world again to check that
 * a stored answer is read back.
 */
#include "ads/em_ads.h"

#include <gtest/gtest.h>

#include "ads_world.h"
#include "platform/ads/ads_config.h"

namespace fw::test {
namespace {

// Stands between the controller and the house ads, counting what the controller asks for.
class CountingAds : public InterstitialAds {
 public:
  explicit CountingAds(HouseAds& inner) : inner_(inner) {}
  std::shared_ptr<InterstitialAdLoader> makeLoader() override {
    // The wrapper gets the shared requests list, so loads are counted in one place however many
    // loaders the controller makes.
    auto loader = std::make_shared<CountingLoader>(inner_.makeLoader(), requests);
    return loader;
  }
  void setUserConsent(bool personalised) override {
    consentCalls.push_back(personalised);
    inner_.setUserConsent(personalised);
  }
  std::vector<std::string> requests;  // ad-unit ids, one per load
  std::vector<bool> consentCalls;

 private:
  class CountingLoader : public InterstitialAdLoader {
   public:
    CountingLoader(std::shared_ptr<InterstitialAdLoader> inner, std::vector<std::string>& requests)
        : inner_(std::move(inner)), requests_(requests) {
      // The controller sees the wrapper, not the inner loader, so the inner event has to be raised
      // again here; without it a loaded ad would not reach the controller.
      inner_->onAdLoaded.subscribe([this](const AdLoadedArgs& a) { onAdLoaded.raise(a); });
    }
    void loadAd(const AdRequest& r) override {
      requests_.push_back(r.adUnitId);
      inner_->loadAd(r);
    }

   private:
    std::shared_ptr<InterstitialAdLoader> inner_;
    // Refers to the list inside CountingAds, which therefore has to outlive its loaders.
    std::vector<std::string>& requests_;
  };
  HouseAds& inner_;
};

// The main scene's advertising in small: house ads with two cards, the local consent package,
// the configuration and the controller on a node of its own.
class EmAdsTest : public testing::Test {
 protected:
  explicit EmAdsTest(const std::string& name = "emads", bool freshFolder = true) : game(name, !freshFolder) {
    game.writeCard("a.json", "Alpha");
    game.writeCard("b.json", "Beta");
  }

  // Starts the controller; its first frame runs in the next step.
  EmAds& start(bool consentRegion, bool adsPers = true) {
    ads = std::make_shared<CountingAds>(game.installAds());
    // Services go in before the controller is created and stepped, because its first frame already
    // uses them to ask for consent or an ad.
    game.world.setService<InterstitialAds>(ads);
    consent = &game.installConsent(consentRegion);
    game.world.setService(std::make_shared<AdsConfig>(AdsConfig{"unit-7", "https://x.example/PrivacyPolicy", {}}));
    em = &game.world.createNode("Ads").add<EmAds>();
    em->AdsPers = adsPers;
    game.steps(1);
    return *em;
  }
  void returns(int n) {
    for (int i = 0; i < n; ++i) em->ShowAd();
  }
  // Waits for the close control and taps it.
  void closeCard() {
    game.runFor(2.0);
    HouseAdView* card = game.shownCard();
    // A failed ASSERT returns from this helper only, and the calling test goes on.
    ASSERT_TRUE(card);
    card->Close->click();
    game.steps(1);
  }
  void answerDialog(bool on) {
    ConsentDialogView* view = game.shownDialog();
    ASSERT_TRUE(view);
    // The toggle is clicked only if it differs from the wanted answer, as a click flips it.
    if (view->toggleOn() != on) view->Toggle->click();
    view->Close->click();
    game.steps(1);
  }

  AdsWorld game;
  std::shared_ptr<CountingAds> ads;
  LocalConsent* consent = nullptr;
  EmAds* em = nullptr;
};

// The first two returns show nothing; the third resets AdsCount to 0 and shows the held card.
// Closing it starts the second load, which needs some time, so nothing is held right after the
// close. The second round shows Beta, the other card, so a fresh ad was loaded.
TEST_F(EmAdsTest, EveryThirdReturnShowsTheHeldAdAndAFreshOneLoadsAfterIt) {
  start(false);
  game.runFor(0.5);
  ASSERT_TRUE(em->holdsInterstitial());
  EXPECT_EQ(ads->requests, std::vector<std::string>{"unit-7"});

  returns(2);
  EXPECT_FALSE(game.shownCard());
  EXPECT_EQ(em->AdsCount, 2);
  returns(1);
  EXPECT_EQ(em->AdsCount, 0);
  ASSERT_TRUE(game.shownCard());
  EXPECT_EQ(game.shownCard()->Headline->text, "Alpha");
  EXPECT_EQ(ads->requests.size(), 1u);  // the shown ad stays held until it is closed

  closeCard();
  EXPECT_EQ(ads->requests.size(), 2u);
  EXPECT_FALSE(em->holdsInterstitial());
  game.runFor(0.5);
  ASSERT_TRUE(em->holdsInterstitial());

  returns(2);
  EXPECT_FALSE(game.shownCard());
  returns(1);
  ASSERT_TRUE(game.shownCard());
  EXPECT_EQ(game.shownCard()->Headline->text, "Beta");
}

TEST_F(EmAdsTest, ThirdReturnWithoutAnAdStartsALoadAndShowsNothing) {
  // With the card folder gone the load fails with one message, and 2.5 seconds later there is
  // still just one request. Once the folder is back, the third return finds nothing to show and
  // starts request two; three further returns show its ad.
  std::filesystem::remove_all(game.cards());
  start(false);
  game.runFor(0.5);
  EXPECT_FALSE(em->holdsInterstitial());
  EXPECT_EQ(game.messages.size(), 1u);  // the failed load, not retried on its own
  game.runFor(2.0);
  EXPECT_EQ(ads->requests.size(), 1u);

  std::filesystem::create_directories(game.cards());
  game.writeCard("a.json", "Alpha");
  returns(3);
  EXPECT_EQ(em->AdsCount, 0);
  EXPECT_EQ(ads->requests.size(), 2u);
  game.steps(1);
  EXPECT_FALSE(game.shownCard());
  game.runFor(0.5);
  EXPECT_TRUE(em->holdsInterstitial());
  returns(3);
  EXPECT_TRUE(game.shownCard());
}

TEST_F(EmAdsTest, AdThatFailsToShowIsReplaced) {
  start(false);
  game.runFor(0.5);
  // Without the canvas a card has nowhere to appear. The failed show is answered within the same
  // call by a second request, before another frame runs.
  game.world.destroy(*game.canvas);
  game.steps(1);
  returns(3);
  EXPECT_EQ(ads->requests.size(), 2u);
  EXPECT_FALSE(em->holdsInterstitial());
  game.runFor(0.5);
  EXPECT_TRUE(em->holdsInterstitial());
}

// The card on screen goes with its controller. The second controller is destroyed one frame after
// its creation, inside the time a load takes, so the following second checks that a late result
// does no harm and logs no message.
TEST_F(EmAdsTest, ControllerGoneWhileItsAdIsOnScreenOrLoading) {
  start(false);
  game.runFor(0.5);
  returns(3);
  ASSERT_TRUE(game.shownCard());
  game.world.destroy(em->node());
  game.steps(1);
  EXPECT_FALSE(game.shownCard());

  EmAds& second = game.world.createNode("Ads2").add<EmAds>();
  game.steps(1);
  game.world.destroy(second.node());
  game.runFor(1.0);
  EXPECT_TRUE(game.messages.empty());
}

TEST_F(EmAdsTest, OutsideConsentRegionsNoDialogAndTheProviderKeepsItsDefault) {
  start(false, false);
  EXPECT_FALSE(game.shownDialog());
  EXPECT_EQ(ads->requests.size(), 1u);
  // No consent call means the provider was not told anything, not even the false the controller
  // began with.
  EXPECT_TRUE(ads->consentCalls.empty());
  EXPECT_FALSE(em->AdsPers);
}

// The name serves both as the test's suffix and as part of its folder name, so the cases of a
// suite do not share a stored answer.
struct FirstAnswer {
  const char* name;
  bool toggleOn;
  ConsentAnswer stored;
};

class EmAdsFirstStart : public EmAdsTest, public testing::WithParamInterface<FirstAnswer> {
 protected:
  EmAdsFirstStart() : EmAdsTest(std::string("first_") + GetParam().name) {}
};

TEST_P(EmAdsFirstStart, DialogComesFirstAndItsAnswerIsApplied) {
  start(true);
  ASSERT_TRUE(game.shownDialog());
  EXPECT_EQ(game.shownDialog()->Heading->text, "Ads Personalization");
  EXPECT_NE(game.shownDialog()->Text->text.find("tailored toward you."), std::string::npos);
  EXPECT_TRUE(game.shownDialog()->toggleOn());
  game.shownDialog()->PrivacyLink->click();
  EXPECT_EQ(game.openedLinks, std::vector<std::string>{"https://x.example/PrivacyPolicy"});
  // Three seconds without a request show that loading waits for the answer, and that opening the
  // privacy link does not count as one.
  game.runFor(3.0);
  EXPECT_TRUE(ads->requests.empty());

  answerDialog(GetParam().toggleOn);
  EXPECT_EQ(consent->storedAnswer("Ads"), GetParam().stored);
  EXPECT_EQ(em->AdsPers, GetParam().toggleOn);
  EXPECT_EQ(ads->consentCalls, std::vector<bool>{GetParam().toggleOn});
  EXPECT_EQ(ads->requests.size(), 1u);
  game.runFor(0.5);
  EXPECT_TRUE(em->holdsInterstitial());
}

INSTANTIATE_TEST_SUITE_P(Answers, EmAdsFirstStart,
                         testing::Values(FirstAnswer{"yes", true, ConsentAnswer::Yes},
                                         FirstAnswer{"no", false, ConsentAnswer::No}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Reopening {
  const char* name;
  bool firstAnswer;
  bool secondAnswer;
};

class EmAdsReopen : public EmAdsTest, public testing::WithParamInterface<Reopening> {
 protected:
  EmAdsReopen() : EmAdsTest(std::string("reopen_") + GetParam().name) {}
};

// Only a changed answer reaches the provider; reopening never asks for an ad.
TEST_P(EmAdsReopen, ClosingAgainTellsTheProviderOnlyOfAChange) {
  const Reopening& p = GetParam();
  start(true);
  answerDialog(p.firstAnswer);
  game.runFor(0.5);
  ASSERT_TRUE(em->holdsInterstitial());

  em->ShowGdpr();
  ASSERT_TRUE(game.shownDialog());
  answerDialog(p.secondAnswer);
  game.runFor(1.0);
  EXPECT_EQ(em->AdsPers, p.secondAnswer);
  // Yes then no expects {true, false}; yes then yes expects {true}, since the second close changes
  // nothing.
  std::vector<bool> expected{p.firstAnswer};
  if (p.secondAnswer != p.firstAnswer) expected.push_back(p.secondAnswer);
  EXPECT_EQ(ads->consentCalls, expected);
  EXPECT_EQ(ads->requests.size(), 1u);
  EXPECT_TRUE(em->holdsInterstitial());
}

INSTANTIATE_TEST_SUITE_P(Answers, EmAdsReopen,
                         testing::Values(Reopening{"same_yes", true, true}, Reopening{"same_no", false, false},
                                         Reopening{"yes_to_no", true, false}, Reopening{"no_to_yes", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reopening shows the stored answer; closing untouched keeps the answer file, the controller and
// the provider as they were, in the same run and after a restart that reads the answer back.
class EmAdsUntouched : public EmAdsTest, public testing::WithParamInterface<FirstAnswer> {
 protected:
  EmAdsUntouched() : EmAdsTest(std::string("untouched_") + GetParam().name) {}
};

TEST_P(EmAdsUntouched, ReopenedDialogShowsTheStoredAnswerAndClosingItChangesNothing) {
  const bool answer = GetParam().toggleOn;
  start(true);
  answerDialog(answer);
  const std::vector<bool> told = ads->consentCalls;
  // The second round would show a change left behind by the first close.
  for (int round = 0; round < 2; ++round) {
    em->ShowGdpr();
    ConsentDialogView* view = game.shownDialog();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->toggleOn(), answer) << "round " << round;
    view->Close->click();
    game.steps(1);
    EXPECT_EQ(consent->storedAnswer("Ads"), answer ? ConsentAnswer::Yes : ConsentAnswer::No);
    EXPECT_EQ(em->AdsPers, answer);
    EXPECT_EQ(ads->consentCalls, told);
  }

  // Opening the same folder name with true keeps its files, so the stored answer is read back
  // here.
  AdsWorld restarted(std::string("untouched_") + GetParam().name, true);
  HouseAds& house = restarted.installAds();
  LocalConsent& again = restarted.installConsent(true);
  EmAds& second = restarted.world.createNode("Ads").add<EmAds>();
  restarted.steps(1);
  ASSERT_FALSE(restarted.shownDialog());
  second.ShowGdpr();
  ASSERT_TRUE(restarted.shownDialog());
  EXPECT_EQ(restarted.shownDialog()->toggleOn(), answer);
  restarted.shownDialog()->Close->click();
  restarted.steps(1);
  EXPECT_EQ(again.storedAnswer("Ads"), answer ? ConsentAnswer::Yes : ConsentAnswer::No);
  EXPECT_EQ(second.AdsPers, answer);
  EXPECT_EQ(house.userConsent(), answer);
}

INSTANTIATE_TEST_SUITE_P(Answers, EmAdsUntouched,
                         testing::Values(FirstAnswer{"yes", true, ConsentAnswer::Yes},
                                         FirstAnswer{"no", false, ConsentAnswer::No}),
                         [](const auto& info) { return std::string(info.param.name); });

// The inner scope destroys the first world before the second opens the same folder. One toggle
// click turns the initial yes into a no, and the second run must apply it without a dialog:
// AdsPers and the provider's consent are both false after one frame.
TEST(EmAdsRestart, StoredAnswerSkipsTheDialogAndAppliesAtOnce) {
  {
    AdsWorld first("restart");
    first.keep = true;
    first.installAds();
    first.installConsent(true);
    EmAds& em = first.world.createNode("Ads").add<EmAds>();
    first.steps(1);
    ASSERT_TRUE(first.shownDialog());
    first.shownDialog()->Toggle->click();
    first.shownDialog()->Close->click();
    first.steps(1);
    EXPECT_FALSE(em.AdsPers);
  }
  AdsWorld second("restart", true);
  HouseAds& ads = second.installAds();
  second.installConsent(true);
  second.writeCard("a.json", "Alpha");
  EmAds& em = second.world.createNode("Ads").add<EmAds>();
  second.steps(1);
  EXPECT_FALSE(second.shownDialog());
  EXPECT_FALSE(em.AdsPers);
  EXPECT_EQ(ads.userConsent(), false);
  second.runFor(0.5);
  EXPECT_TRUE(em.holdsInterstitial());
}

TEST(EmAdsRestart, DamagedAnswersFileAsksAgain) {
  AdsWorld game("damaged");
  // The closing brace is missing, so the text is not valid JSON and its readable "no" must not be
  // used.
  game.writeFile(game.answersFile(), "{\"Ads\": \"no\"");
  game.installAds();
  game.installConsent(true);
  game.world.createNode("Ads").add<EmAds>();
  game.steps(1);
  EXPECT_TRUE(game.shownDialog());
}

// Without the advertising services (a scene run on its own) the controller only counts.
TEST(EmAdsAlone, CountsReturnsWithoutServices) {
  AdsWorld game("alone");
  EmAds& em = game.world.createNode("Ads").add<EmAds>();
  game.steps(1);
  // Seven returns reset the count at the third and the sixth: 7 = 2 × 3 + 1 leaves AdsDue at 2 and
  // AdsCount at 1.
  for (int i = 0; i < 7; ++i) em.ShowAd();
  em.ShowGdpr();
  game.steps(1);
  EXPECT_EQ(em.AdsCount, 1);
  EXPECT_EQ(em.AdsDue, 2);
  EXPECT_FALSE(game.shownDialog());
}

}  // namespace
}  // namespace fw::test
