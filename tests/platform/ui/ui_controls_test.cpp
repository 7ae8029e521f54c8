#include "platform/ui/ui_panel_toggle.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_text_input.h"
#include "ui_fixture.h"

namespace fw::test {
namespace {

// A slider from 0 to 10 over 200 canvas units, laid out as a slider usually is: a fill area
// with its fill, and a handle area with its handle.
class SliderTest : public UiFixture {
 protected:
  SliderTest() {
    Node& s = box("Slider", nullptr, {100, 500}, {200, 20});
    slider = &s.add<UiSlider>();
    slider->maxValue = 10.0f;
    Node& fillArea = world.createNode("Fill Area", &s);
    stretch(fillArea.add<UiRect>());
    Node& fill = box("Fill", &fillArea, {0, 0}, {0, 0});
    stretch(*fill.get<UiRect>());
    Node& handleArea = world.createNode("Handle Area", &s);
    stretch(handleArea.add<UiRect>());
    Node& handle = box("Handle", &handleArea, {0, 0}, {20, 0});
    handle.get<UiRect>()->anchorMax = {0.0f, 1.0f};
    slider->fillRect = fill.get<UiRect>();
    slider->handleRect = handle.get<UiRect>();
    slider->addListener([this](float v) { heard.push_back(v); });
  }
  static void stretch(UiRect& r) {
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
  }
  UiSlider* slider = nullptr;
  std::vector<float> heard;
};

TEST_F(SliderTest, PressingAndDraggingSetTheValueAndPlaceFillAndHandle) {
  down({150, 510});  // a quarter along
  EXPECT_FLOAT_EQ(slider->value, 2.5f);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.25f);
  EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.25f);
  EXPECT_FLOAT_EQ(slider->handleRect->anchorMax.x, 0.25f);
  move({250, 515});
  EXPECT_FLOAT_EQ(slider->value, 7.5f);
  move({400, 515});  // past the end, off the slider: still held to the range
  EXPECT_FLOAT_EQ(slider->value, 10.0f);
  move({400, 600});  // still the end: no change, nobody told
  up({400, 600});
  EXPECT_EQ(heard, (std::vector<float>{2.5f, 7.5f, 10.0f}));
}

TEST_F(SliderTest, WholeNumbersRoundAndOnlyChangesNotify) {
  slider->wholeNumbers = true;
  down({152, 510});  // 2.6
  up({152, 510});
  EXPECT_FLOAT_EQ(slider->value, 3.0f);
  down({156, 510});  // 2.8: still 3
  up({156, 510});
  slider->setValue(3.2f);
  slider->setValueWithoutNotify(8.0f);
  EXPECT_FLOAT_EQ(slider->value, 8.0f);
  EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.8f);
  slider->setValue(-4.0f);
  EXPECT_FLOAT_EQ(slider->value, 0.0f);
  EXPECT_EQ(heard, (std::vector<float>{3.0f, 0.0f}));
}

TEST_F(SliderTest, ANotInteractableSliderIgnoresTouches) {
  slider->interactable = false;
  down({150, 510});
  move({250, 510});
  up({250, 510});
  EXPECT_FLOAT_EQ(slider->value, 0.0f);
  EXPECT_TRUE(heard.empty());
}

TEST_F(SliderTest, AReversedSliderCountsFromTheOtherEnd) {
  slider->direction = SliderDirection::RightToLeft;
  down({150, 510});
  EXPECT_FLOAT_EQ(slider->value, 7.5f);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMin.x, 0.25f);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 1.0f);
  EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.25f);
}

class TextInputTest : public UiFixture {
 protected:
  TextInputTest() {
    Node& n = box("Name", nullptr, {0, 0}, {300, 50});
    input = &n.add<UiTextInput>();
    input->textComponent = &world.createNode("Text", &n).add<UiText>();
    input->placeholder = &world.createNode("Placeholder", &n).add<UiText>();
    input->addEndEditListener([this](const std::string& s) { ended.push_back(s); });
    world.step();
  }
  UiTextInput* input = nullptr;
  std::vector<std::string> ended;
};

TEST_F(TextInputTest, APressFocusesTypingFillsTheLabelAndSubmitEndsTheEdit) {
  EXPECT_FALSE(events->wantsTextInput());
  EXPECT_TRUE(input->placeholder->node().activeSelf());
  events->textInput("ignored");  // nothing has the focus yet
  down({10, 10});
  up({10, 10});
  EXPECT_TRUE(events->wantsTextInput());
  EXPECT_TRUE(input->isFocused());
  events->textInput("Show");
  events->textInput(" 1\n");  // control characters are dropped
  EXPECT_EQ(input->text, "Show 1");
  EXPECT_EQ(input->textComponent->text, "Show 1");
  EXPECT_FALSE(input->placeholder->node().activeSelf());
  events->backspace();
  events->submit();
  EXPECT_EQ(ended, (std::vector<std::string>{"Show "}));
  EXPECT_FALSE(events->wantsTextInput());
  EXPECT_EQ(events->selected(), nullptr);
}

TEST_F(TextInputTest, ThePressThatMovesTheSelectionElsewhereEndsTheEdit) {
  down({10, 10});
  up({10, 10});
  events->textInput("abc");
  down({10, 900});  // the 3-D view
  EXPECT_EQ(ended, (std::vector<std::string>{"abc"}));
  EXPECT_FALSE(events->wantsTextInput());
}

TEST_F(TextInputTest, TheLimitCountsCharactersAndBackspaceRemovesWholeOnes) {
  input->characterLimit = 4;
  down({10, 10});
  events->textInput("ab\xD0\x96\xE2\x82\xAC");  // a, b, Cyrillic Zhe, euro sign
  events->textInput("z");
  EXPECT_EQ(input->text, "ab\xD0\x96\xE2\x82\xAC");
  events->backspace();
  EXPECT_EQ(input->text, "ab\xD0\x96");
  events->backspace();
  events->backspace();
  events->backspace();
  events->backspace();  // empty: nothing to remove
  EXPECT_EQ(input->text, "");
  EXPECT_TRUE(input->placeholder->node().activeSelf());
  input->setText("longer than four");
  EXPECT_EQ(input->text, "long");
}

// A full-screen panel over a menu and a side bar: the menu that was showing hides while the
// panel shows and comes back when it hides; the bar, already hidden, stays hidden.
TEST_F(UiFixture, APanelHidesWhatItCoversWhileItShows) {
  Node& menu = world.createNode("Menu");
  Node& bar = world.createNode("Bar");
  bar.setActive(false);
  Node& panel = world.createNode("Panel");
  panel.setActive(false);
  Node& holder = world.createNode("Holder");
  UiPanelToggle& toggle = holder.add<UiPanelToggle>();
  toggle.target = &panel;
  toggle.covers = {&menu, &bar};
  // S = Show, H = Hide, T = Toggle, with what shows after each.
  const struct {
    char call;
    bool panel, menu;
  } steps[] = {{'S', true, false}, {'H', false, true}, {'T', true, false}, {'T', false, true}, {'H', false, true}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    if (steps[i].call == 'S') toggle.Show();
    if (steps[i].call == 'H') toggle.Hide();
    if (steps[i].call == 'T') toggle.Toggle();
    EXPECT_EQ(panel.activeSelf(), steps[i].panel) << "step " << i;
    EXPECT_EQ(menu.activeSelf(), steps[i].menu) << "step " << i;
    EXPECT_FALSE(bar.activeSelf()) << "step " << i;
  }
}

}  // namespace
}  // namespace fw::test
