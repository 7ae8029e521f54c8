#include <algorithm>

#include "platform/render/draw_list.h"
#include "platform/render/text_layout.h"
#include "platform/ui/ui_back_key.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_drawing.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_text.h"
#include "ui_fixture.h"

namespace fw::test {
namespace {

// Layouts for phones of every shape: canvases that fit and turn, landscape placements, safe
// areas, labels that wrap or cut, sliced pictures, the back key.

TEST(UiCanvasExpand, TheWholeReferenceFitsOnEveryShapeAndTurnsWithTheScreen) {
  struct Case {
    glm::vec2 screen;
    bool turn;
    glm::vec2 canvas;
  } cases[] = {
      {{540, 960}, true, {1080, 1920}},    // 16:9 upright: the reference itself
      {{540, 1170}, true, {1080, 2340}},   // 19.5:9: as wide, taller
      {{540, 1260}, true, {1080, 2520}},   // 21:9
      {{960, 540}, true, {1920, 1080}},    // landscape: the reference turned
      {{1280, 720}, true, {1920, 1080}},
      {{2340, 1080}, true, {2340, 1080}},  // wide landscape: as tall, wider
      {{960, 540}, false, {3413.33f, 1920}},  // unturned, a tall reference shrinks to fit
  };
  World w;
  UiCanvas& c = w.createNode("Canvas").add<UiCanvas>();
  c.referenceResolution = {1080, 1920};
  c.scaleMode = CanvasScaleMode::Expand;
  for (const Case& k : cases) {
    c.turnWithScreen = k.turn;
    const glm::vec2 size = c.canvasSize(k.screen);
    EXPECT_NEAR(size.x, k.canvas.x, 0.5f) << k.screen.x << "x" << k.screen.y;
    EXPECT_NEAR(size.y, k.canvas.y, 0.5f) << k.screen.x << "x" << k.screen.y;
    // Never smaller than the reference (in its orientation): nothing laid out on it is cut.
    const glm::vec2 ref = c.reference(k.screen);
    EXPECT_GE(size.x + 0.01f, ref.x);
    EXPECT_GE(size.y + 0.01f, ref.y);
  }
}

class UiShapes : public UiFixture {
 protected:
  const UiElement* find(const std::vector<UiElement>& all, const Node& n) {
    for (const UiElement& e : all)
      if (e.node == &n) return &e;
    return nullptr;
  }
  std::vector<UiElement> layout(glm::vec2 screen) {
    world.service<Screen>()->width = int(screen.x);
    world.service<Screen>()->height = int(screen.y);
    return layoutUi(world, screen);
  }
};

TEST_F(UiShapes, ALandscapePlacementTakesOverOnlyOnAWideCanvas) {
  // Reference 500 x 1000, match 0.5; two pixels per unit on the 1000 x 2000 screen.
  Node& title = box("Title", nullptr, {0, 900}, {500, 100});
  UiLandscapeRect& wide = title.add<UiLandscapeRect>();
  wide.anchorMin = wide.anchorMax = {0.0f, 0.0f};
  wide.pivot = {0.0f, 0.0f};
  wide.anchoredPosition = {10, 20};
  wide.sizeDelta = {300, 40};
  Node& child = box("Child", &title, {0, 0}, {50, 10});

  auto tall = layout({1000, 2000});
  EXPECT_EQ(find(tall, title)->canvasRect, glm::vec4(0, 900, 500, 1000));
  EXPECT_EQ(find(tall, child)->canvasRect, glm::vec4(0, 900, 50, 910));
  auto flat = layout({2000, 1000});
  EXPECT_EQ(find(flat, title)->canvasRect, glm::vec4(10, 20, 310, 60));
  EXPECT_EQ(find(flat, child)->canvasRect, glm::vec4(10, 20, 60, 30));  // children follow
  // The node's own rectangle answers the same as the layout.
  EXPECT_EQ(child.get<UiRect>()->canvasRect(canvas->canvasSize({2000, 1000})), glm::vec4(10, 20, 60, 30));
}

TEST_F(UiShapes, ASafeAreaKeepsItsChildrenClearOfMarginsAndScreenInsets) {
  Node& safe = world.createNode("Safe", canvasNode);
  safe.add<UiSafeArea>().margin = 20.0f;
  Node& corner = box("Corner", &safe, {0, 0}, {40, 40});  // bottom-left corner of the safe area
  UiRect& topRight = box("TopRight", &safe, {0, 0}, {40, 40}).get<UiRect>()[0];
  topRight.anchorMin = topRight.anchorMax = topRight.pivot = {1.0f, 1.0f};

  auto plain = layout({1000, 2000});
  EXPECT_EQ(find(plain, corner)->canvasRect, glm::vec4(20, 20, 60, 60));
  EXPECT_EQ(find(plain, topRight.node())->canvasRect, glm::vec4(440, 940, 480, 980));
  // A notch of 100 pixels at the top and a 60-pixel bar at the bottom: 50 and 30 units more.
  world.service<Screen>()->safeInsets = {0, 100, 0, 60};
  auto notched = layoutUi(world, {1000, 2000});
  EXPECT_EQ(find(notched, corner)->canvasRect, glm::vec4(20, 50, 60, 90));
  EXPECT_EQ(find(notched, topRight.node())->canvasRect, glm::vec4(440, 890, 480, 930));
}

TEST_F(UiShapes, ACanvasThatIsASafeAreaKeepsAllItHoldsClearOfTheScreenInsets) {
  canvasNode->add<UiSafeArea>().margin = 0.0f;
  Node& corner = box("Corner", nullptr, {0, 0}, {40, 40});  // bottom left of the canvas's safe area
  UiRect& topRight = box("TopRight", nullptr, {0, 0}, {40, 40}).get<UiRect>()[0];
  topRight.anchorMin = topRight.anchorMax = topRight.pivot = {1.0f, 1.0f};

  auto plain = layout({1000, 2000});
  EXPECT_EQ(find(plain, corner)->canvasRect, glm::vec4(0, 0, 40, 40));
  EXPECT_EQ(find(plain, topRight.node())->canvasRect, glm::vec4(460, 960, 500, 1000));
  // Turned to landscape with the notch on the left, rounded corners on the right and a bar below.
  world.service<Screen>()->safeInsets = {120, 0, 80, 40};
  auto turned = layout({2000, 1000});
  const glm::vec2 size = canvas->canvasSize({2000, 1000});
  const float u = size.x / 2000.0f;  // canvas units per pixel
  EXPECT_EQ(find(turned, corner)->canvasRect, glm::vec4(120 * u, 40 * u, 120 * u + 40, 40 * u + 40));
  EXPECT_EQ(find(turned, topRight.node())->canvasRect, glm::vec4(size.x - 80 * u - 40, size.y - 40, size.x - 80 * u, size.y));
  // What a component asks of its own rectangle (to drag it, say) agrees with what is drawn.
  EXPECT_EQ(topRight.canvasRect(size), find(turned, topRight.node())->canvasRect);
}

TEST_F(UiShapes, ARectangleThatIsASafeAreaKeepsItsPlaceFromTheCornerInsideTheInsets) {
  Node& readout = box("Readout", nullptr, {0, 0}, {40, 20});
  UiRect& r = readout.get<UiRect>()[0];
  r.anchorMin = r.anchorMax = r.pivot = {0.0f, 1.0f};
  r.anchoredPosition = {100, -3};
  readout.add<UiSafeArea>().margin = 0.0f;

  EXPECT_EQ(find(layout({1000, 2000}), readout)->canvasRect, glm::vec4(100, 977, 140, 997));
  world.service<Screen>()->safeInsets = {0, 100, 0, 60};  // a notch of 100 pixels: 50 units
  EXPECT_EQ(find(layoutUi(world, {1000, 2000}), readout)->canvasRect, glm::vec4(100, 927, 140, 947));
  EXPECT_EQ(r.canvasRect({500, 1000}), glm::vec4(100, 927, 140, 947));
}

TEST_F(UiShapes, LabelsWrapBetweenWordsOrCutWithAnEllipsisToTheirWidth) {
  const TextLayout text(FontAtlas::defaultAtlas(), 1.0f);
  const std::string line = "Ten charges fire one after another, each at its start time.";
  const float width = text.measure(line, 30.0f).x * 0.4f;
  const std::string wrapped = text.wrap(line, width, 30.0f);
  EXPECT_GE(std::count(wrapped.begin(), wrapped.end(), '\n'), 2);
  EXPECT_LE(text.measure(wrapped, 30.0f).x, width);
  std::string rejoined = wrapped;
  std::replace(rejoined.begin(), rejoined.end(), '\n', ' ');
  EXPECT_EQ(rejoined, line);  // only spaces turned into breaks
  EXPECT_EQ(text.wrap("a\nb", 1000.0f, 30.0f), "a\nb");  // given breaks stay
  const std::string longWord = "Supercalifragilistic";
  EXPECT_EQ(text.wrap(longWord, 10.0f, 30.0f), longWord);  // a word wider than the line keeps its own line

  const std::string cut = text.ellipsize(line, width, 30.0f);
  EXPECT_LE(text.measure(cut, 30.0f).x, width);
  EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6");
  EXPECT_EQ(line.rfind(cut.substr(0, cut.size() - 3), 0), 0u);  // a start of the text
  EXPECT_EQ(text.ellipsize("Short", 1000.0f, 30.0f), "Short");
  EXPECT_EQ(text.ellipsize("\xD0\x96\xD0\x96\xD0\x96\xD0\x96", text.measure("\xD0\x96", 30.0f).x * 2.5f, 30.0f),
            "\xD0\x96\xE2\x80\xA6");  // cut between whole letters

  // A text field's line cut at its start keeps what was typed last in view.
  UiText& field = box("Field", nullptr, {100, 900}, {200, 60}).add<UiText>();
  field.fontSize = 30.0f;
  field.overflow = TextOverflow::KeepEnd;
  field.text = line;
  const std::string tail = field.displayedText(text, width);
  EXPECT_LE(text.measure(tail, 30.0f).x, width);
  EXPECT_EQ(tail.substr(0, 3), "\xE2\x80\xA6");
  EXPECT_TRUE(line.ends_with(tail.substr(3))) << tail;
  EXPECT_GT(tail.size(), 10u);
  field.text = "Short";
  EXPECT_EQ(field.displayedText(text, width), "Short");
  field.text = "\xD0\x96\xD0\x96\xD0\x96\xD0\x96";
  EXPECT_EQ(field.displayedText(text, text.measure("\xD0\x96", 30.0f).x * 2.5f), "\xE2\x80\xA6\xD0\x96");

  // Drawn, a wrapped label stays inside its rectangle.
  Node& label = box("Help", nullptr, {100, 500}, {200, 300});
  UiText& t = label.add<UiText>();
  t.text = line + " " + line;
  t.fontSize = 20.0f;
  t.overflow = TextOverflow::Wrap;
  DrawList list;
  drawUi(world, list, 1000, 2000);
  int glyphs = 0;
  for (const UiQuad& q : list.ui) {
    if (q.texture.name != "font") continue;
    ++glyphs;
    EXPECT_GE(q.min.x, 200.0f - 1.0f);
    EXPECT_LE(q.max.x, 600.0f + 1.0f);
  }
  EXPECT_GT(glyphs, 60);
}

TEST_F(UiShapes, ASlicedPictureKeepsItsCornersAndStretchesItsMiddle) {
  Node& pill = box("Pill", nullptr, {0, 0}, {200, 50});  // 400 x 100 pixels
  pill.get<UiImage>()->picture = std::make_shared<Picture>(Picture{"b", "ui_button", {0, 0, 1, 1}, 0.25f});
  DrawList list;
  drawUi(world, list, 1000, 2000);
  ASSERT_EQ(list.ui.size(), 9u);
  const UiQuad& corner = list.ui[0];
  EXPECT_EQ(corner.max - corner.min, glm::vec2(25, 25));  // a square, a quarter of the height
  EXPECT_EQ(corner.uvMax - corner.uvMin, glm::vec2(0.25f, 0.25f));
  const UiQuad& middle = list.ui[4];
  EXPECT_EQ(middle.max - middle.min, glm::vec2(350, 50));
  EXPECT_EQ(middle.uvMin, glm::vec2(0.25f, 0.25f));
  EXPECT_EQ(middle.uvMax, glm::vec2(0.75f, 0.75f));
  float area = 0.0f;
  for (const UiQuad& q : list.ui) area += (q.max.x - q.min.x) * (q.max.y - q.min.y);
  EXPECT_FLOAT_EQ(area, 400.0f * 100.0f);  // the pieces tile the rectangle
}

TEST_F(UiShapes, TheBackKeyClicksTheTopmostMarkedButtonThatCanBeClicked) {
  int exits = 0, closes = 0;
  Node& exit = box("Exit", nullptr, {0, 0}, {100, 100});
  exit.add<UiButton>().addListener([&] { ++exits; });
  exit.add<UiBackKey>();
  EXPECT_EQ(pressBackKey(world), BackKeyResult::Clicked);
  EXPECT_EQ(exits, 1);

  // A dialog over it: its close button wins; while the button cannot be clicked the key falls
  // through to the dialog, which holds it.
  Node& dialog = box("Dialog", nullptr, {0, 0}, {500, 1000});
  dialog.add<UiBackKey>();
  Node& close = box("Close", &dialog, {0, 0}, {50, 50});
  UiButton& closeButton = close.add<UiButton>();
  closeButton.addListener([&] { ++closes; });
  close.add<UiBackKey>();
  EXPECT_EQ(pressBackKey(world), BackKeyResult::Clicked);
  EXPECT_EQ(closes, 1);
  closeButton.interactable = false;
  EXPECT_EQ(pressBackKey(world), BackKeyResult::Held);
  closeButton.interactable = true;
  dialog.add<UiGroup>().interactable = false;  // a panel group blocks it as well
  EXPECT_EQ(pressBackKey(world), BackKeyResult::Held);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(exits, 1);

  dialog.setActive(false);  // gone: the screen below takes the key again
  EXPECT_EQ(pressBackKey(world), BackKeyResult::Clicked);
  EXPECT_EQ(exits, 2);
  exit.setActive(false);
  EXPECT_EQ(pressBackKey(world), BackKeyResult::Unmarked);
}

}  // namespace
}  // namespace fw::test
