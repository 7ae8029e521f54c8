#include "platform/input/tap_picker.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/graphics/camera.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/screen.h"
#include "platform/input/touch_input.h"
#include "platform/scene/world.h"

namespace fw::test {
namespace {

class Tappable : public Component, public PointerClickHandler {
  FW_COMPONENT(Tappable)
 public:
  void onPointerClick() override {}
};
void Tappable::reflect(TypeBuilder<Tappable>& t) { t.base<Component>(); }

// A camera at the origin looking along +Z at a 1000 x 1000 screen with a 90-degree view, so
// the pixel (500 + 500 x / z, 500 - 500 y / z) looks at the point (x, y, z).
class TapPicking : public testing::Test {
 protected:
  TapPicking() {
    world.setService(std::make_shared<Screen>(Screen{1000, 1000}));
    camera = &world.createNode("Camera").add<Camera>();
    camera->fieldOfView = 90.0f;
  }
  // An item: a root with the tap handler and a child carrying a unit box.
  Node& item(const std::string& name, glm::vec3 at) {
    Node& root = world.createNode(name);
    root.setPosition(at);
    root.add<Tappable>();
    world.createNode("Body", &root).add<MeshRenderer>();
    return root;
  }
  static glm::vec2 pixelOf(glm::vec3 p) { return {500.0f + 500.0f * p.x / p.z, 500.0f - 500.0f * p.y / p.z}; }
  TapPick tap(glm::vec2 px) { return pickTap(world, *camera, px); }

  World world;
  Camera* camera = nullptr;
};

TEST_F(TapPicking, TheNearestBoxOnTheRayWinsAndItsItemTakesTheTap) {
  Node& far = item("Far", {0, 0, 20});
  Node& near = item("Near", {0, 0, 10});
  TapPick pick = tap(pixelOf({0, 0, 10}));
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick.node, near.child(0));
  EXPECT_EQ(pick.handler, static_cast<PointerClickHandler*>(near.get<Tappable>()));
  EXPECT_NEAR(pick.distance, 9.5f, 1e-4f);
  near.setActive(false);
  pick = tap(pixelOf({0, 0, 10}));
  EXPECT_EQ(pick.handler, static_cast<PointerClickHandler*>(far.get<Tappable>()));
}

TEST_F(TapPicking, TheBoxIsWhereMeshScaleAndOffsetPutTheMesh) {
  Node& root = item("Tall", {0, 0, 10});
  MeshRenderer& mesh = *root.child(0)->get<MeshRenderer>();
  mesh.meshScale = {0.2f, 4.0f, 0.2f};
  mesh.meshOffset = {0.0f, 2.0f, 0.0f};  // stands on its node, from y = 0 to 4
  root.setLocalScale({2.0f, 1.0f, 2.0f});
  EXPECT_TRUE(tap(pixelOf({0, 3.5f, 10})));
  EXPECT_FALSE(tap(pixelOf({0, -1.0f, 10})));
  EXPECT_TRUE(tap(pixelOf({0.15f, 1.0f, 10})));  // the node's scale widens it to 0.4
  // Turned on its side about Z, it lies along -X.
  root.setEulerAngles({0, 0, 90});
  EXPECT_TRUE(tap(pixelOf({-3.0f, 0, 10})));
  EXPECT_FALSE(tap(pixelOf({0, 3.0f, 10})));
}

struct MarginCase {
  const char* name;
  float pixelsBeside;
  bool hit;
};

TEST_F(TapPicking, AFingerJustBesideASmallItemStillHitsIt) {
  const MarginCase cases[] = {{"on the edge", 0.0f, true}, {"20 px beside", 20.0f, true}, {"40 px beside", 40.0f, false}};
  item("Small", {0, 0, 50});  // half a unit at 50 units: 5 pixels either side of the centre
  for (const MarginCase& c : cases) {
    const glm::vec2 px = pixelOf({0.5f, 0, 49.5f}) + glm::vec2(c.pixelsBeside, 0);
    EXPECT_EQ(bool(tap(px)), c.hit) << c.name;
  }
}

TEST_F(TapPicking, AnExactHitBehindBeatsAMarginHitInFront) {
  item("Front", {-0.6f, 0, 5});  // its edge passes 10 px from the tap, well inside the margin
  Node& back = item("Back", {0.0f, 0, 8});
  const TapPick pick = tap(pixelOf({0, 0, 8}));
  EXPECT_EQ(pick.node, back.child(0));
}

TEST_F(TapPicking, AMeshWithoutAHandlerAboveItTakesTheTapAndGivesNothing) {
  item("Behind", {0, 0, 20});
  Node& wall = world.createNode("Wall");
  wall.setPosition({0, 0, 10});
  wall.add<MeshRenderer>();
  const TapPick pick = tap({500, 500});
  EXPECT_EQ(pick.node, &wall);
  EXPECT_FALSE(pick);
  EXPECT_FALSE(tap({10, 10}));
  EXPECT_EQ(tap({10, 10}).node, nullptr);
}

}  // namespace
}  // namespace fw::test
