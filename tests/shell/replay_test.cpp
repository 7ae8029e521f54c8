#include "platform/ui/ui_text.h"
#include "shell/replay_offer.h"
#include "shell_fixture.h"

namespace fw::test {
namespace {

// The game panel's offer to light a spent item again, and what the catalog buttons say.
class ReplayTest : public ShellFixture {
 protected:
  ReplayTest() : ShellFixture("replay") {
    replayButton = &game.world.createNode("Replay", gamePanel);
    replayButton->setActive(false);
    offer = &gamePanel->add<ReplayOffer>();
    offer->menu = menu;
    offer->button = replayButton;
  }
  ReplayOffer* offer = nullptr;
  Node* replayButton = nullptr;
};

TEST_F(ReplayTest, ASpentItemIsOfferedAgainAndReplayLightsAFreshCopy) {
  game.steps(1);
  menu->CreatePyro(2);
  Pyrotechnics* first = menu->PyroObj.get();
  ASSERT_TRUE(first);
  game.steps(180);
  EXPECT_FALSE(replayButton->activeSelf()) << "an unlit item is not spent";

  first->activ = true;
  first->invoke("Zoom", 2.0f);  // its effect still has a step to come
  game.steps(60 * 3);           // 3 s: the step came at 2 s, quiet for one more
  EXPECT_FALSE(replayButton->activeSelf()) << "offered before the scene was quiet for long enough";
  game.steps(60);
  EXPECT_TRUE(replayButton->activeSelf());

  offer->Replay();
  game.steps(1);
  Pyrotechnics* fresh = menu->PyroObj.get();
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, first);
  EXPECT_TRUE(fresh->activ);
  EXPECT_EQ(fresh->_height, templates[2]->_height);  // the same catalog entry
  EXPECT_EQ(itemsInScene().size(), 1u);              // the spent one is gone
  EXPECT_FALSE(replayButton->activeSelf());
  EXPECT_TRUE(gamePanel->activeSelf());
  EXPECT_EQ(ads->AdsCount, 0) << "a replay is not a return to the menu";

  menu->GoMenu(false);  // leaving the item hides the offer with it
  game.steps(1);
  EXPECT_FALSE(replayButton->activeSelf());
}

TEST_F(ReplayTest, CatalogButtonsSayTheNameAndALineOfTheirEntry) {
  Node& prefab = *menu->ButtonPrefab;
  game.world.createNode("Name", &prefab).add<UiText>();
  game.world.createNode("Info", &prefab).add<UiText>();
  menu->PyroNames = {"Zero", "One"};
  menu->PyroInfo = {"first, 3 s"};
  game.steps(1);
  auto label = [&](int k, const char* which) { return content->child(0)->child(size_t(k))->find(which)->get<UiText>()->text; };
  EXPECT_EQ(label(0, "Name"), "Zero");
  EXPECT_EQ(label(0, "Info"), "first, 3 s");
  EXPECT_EQ(label(1, "Name"), "One");
  EXPECT_EQ(label(1, "Info"), "");  // shorter lists leave the rest blank
  EXPECT_EQ(label(2, "Name"), "");
}

}  // namespace
}  // namespace fw::test
