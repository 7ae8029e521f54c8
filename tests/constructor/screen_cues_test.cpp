/*
 * Tests the cues by which the constructor answers a user: tile captions and flashes, effect marks,
 * and the question before a delete. The shared fixture leaves Times, Mark and ConfirmText unset,
 * so each test hangs the nodes it needs on by hand before it acts. State is changed through the
 * charge table, a press or a load, and frames are stepped where a cue needs time to fade or lapse.
 */
#include "screen_fixture.h"

namespace fw::test {
namespace {

// What the constructor shows so a user sees what happened: each charge's times, the chosen
// effects, charges that a load changed, a delete that asks first.
class ScreenCuesTest : public ScreenFixture {
 protected:
  ScreenCuesTest() : ScreenFixture("cues") {}
};

TEST_F(ScreenCuesTest, TilesShowTheirTimesAndLightUpWhenALoadChangesThem) {
  ConstructorScreen& s = open();
  for (ZaradButton* b : s.buttons) b->Times = &s.world.createNode("Times", &b->node()).add<UiText>();
  Create& c = *s.create;
  // Times are held in tenths of a second, so 125 reads 12.5 s and 20 reads 2.0 s. The table is
  // written directly here, hence the explicit Refresh() before the text is checked.
  c.ZaradsArray[4][ChargeColumn::kStartIn] = 125;
  c.ZaradsArray[4][ChargeColumn::kLifeTime] = 20;
  s.buttons[4]->Refresh();
  EXPECT_EQ(s.buttons[4]->Times->text, "at 12.5 s\nfly 2.0 s");

  // Save this table, edit one charge, load the saved table back: only that tile lights up,
  // then fades.
  s.save("mine");
  game.steps(10);
  // Adding one modulo 5 gives a different value (4 becomes 0), so charge 6 is sure to differ from
  // the saved table.
  c.ZaradsArray[6][ChargeColumn::kEffect1] = (c.ZaradsArray[6][ChargeColumn::kEffect1] + 1) % 5;
  s.buttons[6]->Refresh();
  game.steps(60 * 2);
  EXPECT_EQ(s.buttons[6]->get<UiImage>()->fadeTint().r, 1.0f);
  c.Load(int(c.SaveZaradsList.size()) - 1);
  game.steps(1);
  auto brightness = [&](int r) { return s.buttons[size_t(r)]->get<UiImage>()->fadeTint().r; };
  EXPECT_GT(brightness(6), 1.5f);
  for (int r : {0, 4, 5, 7}) EXPECT_EQ(brightness(r), 1.0f) << r;
  game.steps(60 * 2);
  EXPECT_EQ(brightness(6), 1.0f);
}

TEST_F(ScreenCuesTest, TheChosenEffectOfEachRowCarriesItsMark) {
  ConstructorScreen& s = open();
  for (EffectButton* b : s.effectButtons) {
    b->Mark = &s.world.createNode("Mark", &b->node());
    b->Mark->setActive(false);
  }
  Create& c = *s.create;
  c.SetZarad(0);
  const int first = c.ZaradsArray[0][ChargeColumn::kEffect1], second = c.ZaradsArray[0][ChargeColumn::kEffect2];
  for (int k = 0; k < 9; ++k) EXPECT_EQ(s.effectButtons[size_t(k)]->Mark->activeSelf(), k == first || k == second) << k;
  // The press must pick an effect that is not chosen yet, so 3 gives way to 2 when the row already
  // has 3.
  const int other = first == 3 ? 2 : 3;
  s.effectButtons[size_t(other)]->onPointerDown(PointerEvent{});
  EXPECT_TRUE(s.effectButtons[size_t(other)]->Mark->activeSelf());
  EXPECT_FALSE(s.effectButtons[size_t(first)]->Mark->activeSelf());
  c.SetMain(2);
  for (EffectButton* b : s.effectButtons) EXPECT_FALSE(b->Mark->activeSelf());
}

TEST_F(ScreenCuesTest, ADeleteAsksFirstAndForgetsTheQuestionAfterAWhile) {
  ConstructorScreen& s = open();
  s.save("one");
  s.save("two");
  s.create->SetSave();
  ZaradSave& plate = *s.plates()[0];
  plate.ConfirmText = &s.world.createNode("Confirm", &plate.node()).add<UiText>();
  plate.ConfirmText->node().setActive(false);

  plate.AskDelete();
  EXPECT_TRUE(plate.ConfirmText->node().activeSelf());
  EXPECT_EQ(s.create->SaveZaradsList.size(), 2u);
  game.steps(int(60 * (plate.ConfirmSeconds + 0.2f)));  // not confirmed in time
  EXPECT_FALSE(plate.asking());
  EXPECT_FALSE(plate.ConfirmText->node().activeSelf());
  // The first question has lapsed, so this press asks again; the next one, made in time, deletes.
  plate.AskDelete();
  EXPECT_EQ(s.create->SaveZaradsList.size(), 2u);
  plate.AskDelete();
  game.steps(1);
  ASSERT_EQ(s.create->SaveZaradsList.size(), 1u);
  EXPECT_EQ(s.create->SaveZaradsList[0].Name, "two");
}

}  // namespace
}  // namespace fw::test
