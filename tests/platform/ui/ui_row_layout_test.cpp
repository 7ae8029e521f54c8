/*
 * Checks that a row layout places its children again after one of six changes made while it is at
 * rest. The fixture builds the row, apply() makes one change, and the single parameterized test
 * compares the left edges and the row's width before and after it. The expected numbers depend on
 * the spacing, padding and widths set in the constructor, so they have to change together.
 */
#include <vector>

#include "platform/ui/ui_row_layout.h"
#include "ui_fixture.h"

namespace fw::test {
namespace {

// A row of three rectangles 50, 60 and 70 units wide, 10 apart with 5 at both ends, laid out
// and left at rest before each change.
enum class RowChange { ChildAdded, ChildDestroyed, RectAddedToAChild, ChildMovedAway, ChildHidden, ChildWidened };

struct RowCase {
  const char* name;
  RowChange change;
  std::vector<float> xs;  // the left edges of the rectangles in the row, in order
  float width;            // the row's own width
};

class RowLayoutTest : public UiFixture, public testing::WithParamInterface<RowCase> {
 protected:
  RowLayoutTest() {
    // The row starts with width 0, so the 210 expected at rest can only come from the layout: 5 +
    // 50 + 10 + 60 + 10 + 70 + 5.
    row = &box("Row", nullptr, {0, 0}, {0, 100});
    UiRowLayout& layout = row->add<UiRowLayout>();
    layout.spacing = 10;
    layout.padding = 5;
    for (float w : {50.0f, 60.0f, 70.0f}) box("Item", row, {0, 0}, {w, 40});
  }
  void apply(RowChange change) {
    Node& middle = *row->child(1);
    switch (change) {
      case RowChange::ChildAdded:
        box("Added", row, {0, 0}, {40, 40});
        break;
      case RowChange::ChildDestroyed:
        world.destroy(middle);
        break;
      case RowChange::RectAddedToAChild: {
        Node& plain = world.createNode("Plain", row);
        // The row first settles with a child that has no rectangle, so that adding the UiRect is
        // the only change left to notice.
        idle(5);
        plain.add<UiRect>().sizeDelta = {30, 40};
        break;
      }
      case RowChange::ChildMovedAway:
        middle.setParent(canvasNode, false);
        break;
      case RowChange::ChildHidden:
        middle.setActive(false);
        break;
      case RowChange::ChildWidened:
        row->child(0)->get<UiRect>()->sizeDelta.x = 80;
        break;
    }
  }
  std::vector<float> xs() const {
    std::vector<float> out;
    // Children without a rectangle and inactive ones are left out, so a hidden child shows up as a
    // shorter list.
    for (size_t i = 0; i < row->childCount(); ++i)
      if (const UiRect* r = row->child(i)->get<UiRect>(); r && row->child(i)->activeSelf()) out.push_back(r->anchoredPosition.x);
    return out;
  }
  float width() const { return row->get<UiRect>()->sizeDelta.x; }

  Node* row = nullptr;
};

TEST_P(RowLayoutTest, FollowsAChangeMadeAtRest) {
  idle(5);
  ASSERT_EQ(xs(), (std::vector<float>{5, 65, 135}));
  ASSERT_EQ(width(), 210.0f);
  apply(GetParam().change);
  idle(2);
  EXPECT_EQ(xs(), GetParam().xs);
  EXPECT_EQ(width(), GetParam().width);
}

// Each edge is the one before it plus that child's width plus 10. With the middle child gone the
// last lands at 5 + 50 + 10 = 65 and the row ends at 65 + 70 + 5 = 140.
INSTANTIATE_TEST_SUITE_P(Changes, RowLayoutTest,
                         testing::Values(RowCase{"ChildAdded", RowChange::ChildAdded, {5, 65, 135, 215}, 260},
                                         RowCase{"ChildDestroyed", RowChange::ChildDestroyed, {5, 65}, 140},
                                         RowCase{"RectAddedToAChild", RowChange::RectAddedToAChild, {5, 65, 135, 215}, 250},
                                         RowCase{"ChildMovedAway", RowChange::ChildMovedAway, {5, 65}, 140},
                                         RowCase{"ChildHidden", RowChange::ChildHidden, {5, 65}, 140},
                                         RowCase{"ChildWidened", RowChange::ChildWidened, {5, 95, 165}, 240}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fw::test
