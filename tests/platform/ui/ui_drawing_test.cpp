#include "platform/render/draw_list.h"
#include "platform/ui/ui_drawing.h"
#include "platform/ui/ui_scroll_rect.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_text_input.h"
#include "ui_fixture.h"

namespace fw::test {
namespace {

class UiDrawing : public UiFixture {
 protected:
  std::vector<UiQuad> draw() {
    DrawList list;
    drawUi(world, list, 1000, 2000);
    return list.ui;
  }
};

TEST_F(UiDrawing, ImagesBecomeQuadsInTreeOrderWithPictureAndCombinedAlpha) {
  Node& panel = box("Panel", nullptr, {0, 0}, {500, 1000});
  panel.get<UiImage>()->color = {0, 0, 0, 0.5f};
  UiGroup& group = panel.add<UiGroup>();
  group.alpha = 0.5f;
  Node& icon = box("Icon", &panel, {100, 900}, {50, 25});
  UiImage& img = *icon.get<UiImage>();
  img.picture = std::make_shared<Picture>(Picture{"star", "sheet", {0.5f, 0.0f, 1.0f, 0.5f}});
  img.color = {1, 0.5f, 1, 1};
  img.crossFadeAlpha(0.5f, 0.0f);
  box("Hidden", &panel, {0, 0}, {10, 10}).setActive(false);

  const std::vector<UiQuad> quads = draw();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].texture.name, "");
  EXPECT_FLOAT_EQ(quads[0].color.a, 0.25f);
  const UiQuad& q = quads[1];
  EXPECT_EQ(q.min, glm::vec2(200, 150));  // y down from the top, two pixels per unit
  EXPECT_EQ(q.max, glm::vec2(300, 200));
  EXPECT_EQ(q.texture.name, "sheet");
  EXPECT_EQ(q.uvMin, glm::vec2(0.5f, 0.0f));
  EXPECT_EQ(q.uvMax, glm::vec2(1.0f, 0.5f));
  EXPECT_EQ(q.color, glm::vec4(1, 0.5f, 1, 0.25f));  // image alpha fade times group alpha

  group.alpha = 0.0f;  // fully transparent things are not sent at all
  EXPECT_TRUE(draw().empty());
}

TEST_F(UiDrawing, AScrollViewClipsItsContentAndItsTouches) {
  Node& view = box("View", nullptr, {0, 0}, {100, 100});
  view.get<UiImage>()->enabled();
  UiScrollRect& scroll = view.add<UiScrollRect>();
  Node& content = box("Content", &view, {0, 0}, {300, 100});
  scroll.content = content.get<UiRect>();
  Node& page = box("Page", &content, {50, 0}, {100, 100});
  page.get<UiImage>()->picture = std::make_shared<Picture>(Picture{"p", "p"});

  const std::vector<UiQuad> quads = draw();
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[1].max.x, 200.0f);  // the content cut at the view's right edge
  const UiQuad& q = quads[2];
  EXPECT_EQ(q.min.x, 100.0f);
  EXPECT_EQ(q.max.x, 200.0f);
  EXPECT_FLOAT_EQ(q.uvMax.x, 0.5f);  // half the page shows, half its picture
  EXPECT_EQ(events->hitTest(world, px({75, 50})), &page);
  EXPECT_EQ(events->hitTest(world, px({125, 50})), nullptr);
}

TEST_F(UiDrawing, LabelsAndTheCaretOfTheFieldBeingEdited) {
  Node& field = box("Field", nullptr, {0, 0}, {400, 100});
  UiTextInput& input = field.add<UiTextInput>();
  Node& labelNode = world.createNode("Label", &field);
  UiText& label = labelNode.add<UiText>();
  label.color = {0.2f, 0.4f, 0.6f, 1.0f};
  label.align = TextAlign::Left;
  input.textComponent = &label;
  input.setText("Hi");

  std::vector<UiQuad> quads = draw();
  ASSERT_EQ(quads.size(), 3u);  // the field and two glyphs
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(quads[i].texture.name, "font");
    EXPECT_EQ(quads[i].color, label.color);
    EXPECT_GT(quads[i].min.x, -10.0f);  // left aligned: starts at the field's left edge
    EXPECT_LT(quads[i].max.x, 200.0f);
    EXPECT_LT(quads[i].max.y, 2000.0f);
    EXPECT_GT(quads[i].min.y, 1800.0f);
  }
  const float textRight = quads[2].max.x;

  down({10, 10});  // focus: the caret blinks in after the text
  quads = draw();
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(quads[3].texture.name, "");
  EXPECT_NEAR(quads[3].min.x, textRight, 10.0f);
  idle(30);  // half a second later it is off
  EXPECT_EQ(draw().size(), 3u);
}

}  // namespace
}  // namespace fw::test
