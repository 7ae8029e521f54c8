/*
 * Builds small worlds of nodes and checks the draw list that SceneDrawing::build makes from them.
 * The fixture holds a world with a camera node, one SceneDrawing and one DrawList; a test adds
 * nodes, calls build once their components are set up, then reads the resulting decals, meshes or
 * lights. The camera has to come first, because build returns false for a world without one.
 */
#include <gtest/gtest.h>

#include "platform/graphics/camera.h"
#include "platform/graphics/decal.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/point_light.h"
#include "platform/graphics/scene_drawing.h"
#include "platform/scene/world.h"

namespace fw {
namespace {

class SceneDrawingTest : public testing::Test {
 protected:
  SceneDrawingTest() { world.createNode("Cam").add<Camera>(); }
  World world;
  SceneDrawing drawing;
  DrawList list;
};

TEST_F(SceneDrawingTest, GroundMarksLieFlatWhicheverWayTheirNodeWasTurned) {
  struct Case {
    glm::vec3 euler, scale;
    float spin;
    glm::vec2 size;
  };
  // The expected size is a factor on the decal's own 0.5 x 0.5: scales 2 and 3 give 1.0 x 1.5. For
  // the flat node the second factor is the scale's z, giving 1.0 x 2.0.
  const Case cases[] = {
      // A quad turned to face up and spun about its own Z: that axis now points down, so the
      // spin shows as the opposite turn about Y.
      {{90, 0, 30}, {2, 3, 1}, -30.0f, {2, 3}},
      {{90, 0, -120}, {1, 1, 1}, 120.0f, {1, 1}},
      {{0, 45, 0}, {2, 1, 4}, 45.0f, {2, 4}},  // a flat node spun about Y
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << " " << c.euler.z);
    Node& n = world.createNode("Mark");
    n.setPosition({1, 0.001f, 2});
    n.setEulerAngles(c.euler);
    n.setLocalScale(c.scale);
    n.add<Decal>().size = {0.5f, 0.5f};
    ASSERT_TRUE(drawing.build(world, list));
    ASSERT_EQ(list.decals.size(), 1u);
    const DecalDraw& d = list.decals[0];
    // remainder folds the difference into -180 to 180, so angles a full turn apart count as equal:
    // 240 against -120 gives 0.
    EXPECT_NEAR(std::remainder(d.rotationY - c.spin, 360.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(d.size.x, 0.5f * c.size.x, 1e-4f);
    EXPECT_NEAR(d.size.y, 0.5f * c.size.y, 1e-4f);
    EXPECT_NEAR(d.position.z, 2.0f, 1e-5f);
    // The world outlives the pass, so without this the next build would find two decals.
    world.destroyImmediate(n);
  }
}

TEST_F(SceneDrawingTest, HiddenThingsAreNotDrawn) {
  Node& a = world.createNode("a");
  a.add<MeshRenderer>();
  a.add<PointLight>();
  Node& b = world.createNode("b");
  b.add<MeshRenderer>().setEnabled(false);
  Node& c = world.createNode("c");
  c.add<PointLight>().intensity = 0.0f;
  Node& d = world.createNode("d");
  d.add<MeshRenderer>();
  d.setActive(false);
  // The one mesh and one light expected below both come from a: b's renderer is disabled, c's
  // light has zero intensity and d's node is inactive.
  ASSERT_TRUE(drawing.build(world, list));
  EXPECT_EQ(list.meshes.size(), 1u);
  EXPECT_EQ(list.lights.size(), 1u);
}

TEST_F(SceneDrawingTest, EveryMaterialSlotIsDrawnTheLaterOnesOverTheFirst) {
  Node& n = world.createNode("sparkler");
  MeshRenderer& m = n.add<MeshRenderer>();
  for (const char* texture : {"coating", "handle", "burn"}) {
    Material mat;
    mat.texture = texture;
    m.materials.push_back(std::make_shared<Material>(mat));
  }
  m.materials.insert(m.materials.begin() + 2, nullptr);  // an empty slot draws nothing
  // A slot shifted at run time draws as it is now, not as the template had it.
  auto burn = std::make_shared<Material>(*m.materials[3]);
  burn->offset = {0.0f, 0.5f};
  // Index 3, because the empty slot moved burn back by one.
  m.materials[3] = burn;
  ASSERT_TRUE(drawing.build(world, list));
  ASSERT_EQ(list.meshes.size(), 3u);
  const char* expected[] = {"coating", "handle", "burn"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list.meshes[i].material.texture.name, expected[i]);
    EXPECT_EQ(list.meshes[i].overlay, i > 0);
    EXPECT_EQ(list.meshes[i].model, list.meshes[0].model);
  }
  EXPECT_EQ(list.meshes[2].material.offset, glm::vec2(0.0f, 0.5f));
}

TEST_F(SceneDrawingTest, NoCameraNoScene) {
  World empty;
  EXPECT_FALSE(drawing.build(empty, list));
}

TEST_F(SceneDrawingTest, MeshPlacementInsideTheNode) {
  Node& n = world.createNode("fuse");
  n.setPosition({0, 1, 0});
  n.setLocalScale({1, 0.5f, 1});
  MeshRenderer& m = n.add<MeshRenderer>();
  m.meshScale = {0.01f, 0.25f, 0.01f};
  m.meshOffset = {0, 0.125f, 0};
  ASSERT_TRUE(drawing.build(world, list));
  const glm::mat4& model = list.meshes[0].model;
  // The unit mesh's top (y = 0.5) ends at 0.25 * 0.5 above the node.
  const glm::vec3 top = glm::vec3(model * glm::vec4(0, 0.5f, 0, 1));
  const glm::vec3 bottom = glm::vec3(model * glm::vec4(0, -0.5f, 0, 1));
  // Mesh scale and offset apply before the node's transform: 0.5 * 0.25 + 0.125 = 0.25, halved by
  // the node's scale to 0.125, then raised by its position to 1.125. The bottom lands on the node
  // itself.
  EXPECT_NEAR(top.y, 1.125f, 1e-5f);
  EXPECT_NEAR(bottom.y, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace fw
