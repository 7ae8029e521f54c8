/*
 * Covers consent from the stored answer up to the dialog. ConsentStore keeps one answer per
 * section name in a JSON file, and the region functions decide from a locale whether the user has
 * to be asked. LocalConsent shows the dialog in a headless AdsWorld, where clicks on the view's
 * buttons drive it. Toggling changes only the view; closing writes the answer to the store and
 * marks the handle closed.
 */
#include <gtest/gtest.h>

#include "ads_world.h"
#include "platform/ads/consent_region.h"
#include "platform/ads/consent_store.h"

namespace fw::test {
namespace {

// Building AdsWorld empties its folder, so each test starts without an answers file.
class ConsentStoreTest : public testing::Test {
 protected:
  ConsentStoreTest() : game("store") {}
  AdsWorld game;
};

TEST_F(ConsentStoreTest, AnswersSurviveARestart) {
  {
    ConsentStore store(game.answersFile());
    EXPECT_EQ(store.answer("Ads"), ConsentAnswer::None);
    EXPECT_TRUE(store.setAnswer("Ads", ConsentAnswer::No));
    EXPECT_TRUE(store.setAnswer("Other", ConsentAnswer::Yes));
  }
  // The first store is gone by now, so these answers can only come from the file.
  ConsentStore reopened(game.answersFile());
  EXPECT_EQ(reopened.answer("Ads"), ConsentAnswer::No);
  EXPECT_EQ(reopened.answer("Other"), ConsentAnswer::Yes);
  EXPECT_EQ(reopened.answer("Unknown"), ConsentAnswer::None);
}

TEST_F(ConsentStoreTest, DamagedFilesReadAsNoAnswer) {
  // In turn: an empty file, text cut off in the middle, an array instead of an object, a number as
  // the answer, an unknown word, and binary bytes.
  for (const char* text : {"", "{\"Ads\": \"ye", "[\"yes\"]", "{\"Ads\": 1}", "{\"Ads\": \"maybe\"}", "\x89PNG\r\n"}) {
    game.writeFile(game.answersFile(), text);
    ConsentStore store(game.answersFile());
    EXPECT_EQ(store.answer("Ads"), ConsentAnswer::None) << text;
    // The next answer replaces the damage with a whole file.
    EXPECT_TRUE(store.setAnswer("Ads", ConsentAnswer::Yes));
    EXPECT_EQ(ConsentStore(game.answersFile()).answer("Ads"), ConsentAnswer::Yes) << text;
  }
}

TEST_F(ConsentStoreTest, UnwritableFileKeepsTheAnswerForThisRun) {
  // The parent folder is never created, so the write fails. setAnswer returns false and fills the
  // error, yet the answer still holds in memory.
  ConsentStore store(game.dir / "missing_folder" / "consent.json");
  std::string error;
  EXPECT_FALSE(store.setAnswer("Ads", ConsentAnswer::Yes, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(store.answer("Ads"), ConsentAnswer::Yes);
}

TEST(ConsentRegion, RegionFromLocale) {
  // The region is the two letters after "_" or "-", in upper case, with the encoding and any "@"
  // suffix dropped: "fr_fr.utf8@euro" gives "FR". Without such a part, or with digits as in
  // "en_123", the result is empty.
  const std::pair<const char*, const char*> cases[] = {
      {"de_AT.UTF-8", "AT"}, {"en_GB", "GB"}, {"fr_fr.utf8@euro", "FR"}, {"en-US", "US"}, {"sr_RS@latin", "RS"},
      {"C", ""},           {"POSIX", ""},  {"C.UTF-8", ""},            {"de", ""},     {"", ""},
      {"en_123", ""},
  };
  for (const auto& [locale, region] : cases) EXPECT_EQ(regionFromLocale(locale), region) << locale;
}

TEST(ConsentRegion, ListedAndUnknownRegionsAsk) {
  const std::vector<std::string> regions{"DE", "GB"};
  EXPECT_TRUE(isConsentRegion("DE", regions));
  // An empty region is what regionFromLocale returns when it finds none. It counts as a consent
  // region, so an unknown user is asked rather than skipped.
  EXPECT_TRUE(isConsentRegion("", regions));
  EXPECT_FALSE(isConsentRegion("US", regions));
}

class LocalConsentTest : public testing::Test {
 protected:
  LocalConsentTest() : game("dialog"), consent(game.installConsent(true)) {
    dialog.addToggleSection("Ads", "Heading", "Some text", true).addPrivacyPolicyLink("https://x.example/PrivacyPolicy");
  }
  // Declared before consent because members are initialised in this order and installConsent needs
  // a finished world.
  AdsWorld game;
  LocalConsent& consent;
  ConsentDialog dialog;
};

TEST_F(LocalConsentTest, ToggleAndCloseStoreTheLastPosition) {
  const ConsentDialogHandle open = consent.show(dialog);
  ConsentDialogView* view = game.shownDialog();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Heading->text, "Heading");
  EXPECT_TRUE(view->toggleOn());
  game.steps(1);
  // Starting from on, three clicks give off, on, off. The stored answer must therefore follow the
  // last position and not the first click.
  view->Toggle->click();
  view->Toggle->click();
  view->Toggle->click();
  EXPECT_FALSE(view->toggleOn());
  EXPECT_FALSE(open.isClosed());
  EXPECT_EQ(consent.storedAnswer("Ads"), ConsentAnswer::None);

  view->Close->click();
  EXPECT_TRUE(open.isClosed());
  EXPECT_EQ(consent.storedAnswer("Ads"), ConsentAnswer::No);
  // The view is destroyed at the end of the frame, so one step has to pass before it is gone.
  game.steps(1);
  EXPECT_FALSE(game.shownDialog());
  EXPECT_EQ(ConsentStore(game.answersFile()).answer("Ads"), ConsentAnswer::No);
}

TEST_F(LocalConsentTest, DialogCoversTheUiAndOpensThePrivacyLink) {
  consent.show(dialog);
  ConsentDialogView* view = game.shownDialog();
  ASSERT_TRUE(view);
  // The screen is 1080 by 1920, so this point is at mid-width and close to an edge. A hit on the
  // view or one of its descendants there shows that the dialog takes touches well away from the
  // centre.
  Node* hit = game.ui->hitTest(game.world, {540, 100});
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit == &view->node() || hit->isDescendantOf(&view->node()));
  view->PrivacyLink->click();
  EXPECT_EQ(game.openedLinks, std::vector<std::string>{"https://x.example/PrivacyPolicy"});
  ASSERT_TRUE(view->PrivacyLinkLabel);
  EXPECT_EQ(view->PrivacyLinkLabel->text, "Privacy Policy");
}

// A tap on the link that opens no browser is not met with silence: the link says where to go.
TEST_F(LocalConsentTest, ALinkThatOpensNoBrowserGivesTheAddress) {
  game.browserOpens = false;
  consent.show(dialog);
  ConsentDialogView* view = game.shownDialog();
  ASSERT_TRUE(view && view->PrivacyLinkLabel);
  view->PrivacyLink->click();
  EXPECT_EQ(view->PrivacyLinkLabel->text, "No browser opened. Visit\nx.example/PrivacyPolicy");
  view->Close->click();
  EXPECT_NE(consent.storedAnswer("Ads"), ConsentAnswer::None) << "the dialog still works";
}

TEST_F(LocalConsentTest, DialogThatCannotBeShownReadsClosedAndChangesNothing) {
  // A copy, so that the fixture's dialog keeps its single section for the second attempt below.
  // Two sections are refused even while the canvas exists.
  ConsentDialog twoSections = dialog;
  twoSections.addToggleSection("More", "H", "T", true);
  EXPECT_TRUE(consent.show(twoSections).isClosed());
  game.world.destroy(*game.canvas);
  game.steps(1);
  EXPECT_TRUE(consent.show(dialog).isClosed());
  // The world keeps each logged message, so two means one for each refused show() and nothing
  // else.
  EXPECT_EQ(game.messages.size(), 2u);
  EXPECT_EQ(consent.storedAnswer("Ads"), ConsentAnswer::None);
  EXPECT_FALSE(game.shownDialog());
}

}  // namespace
}  // namespace fw::test
