/*
 * Checks the item component itself: its default values, what a tap does, and how a zoom request
 * reaches the camera rig. The behaviour tests take their item from CreatePyro, because that call
 * links it to the rig.
 */
#include "shell_fixture.h"

namespace fw::test {
namespace {

class PyrotechnicsTest : public ShellFixture {
 protected:
  PyrotechnicsTest() : ShellFixture("pyro") {}
};

TEST_F(PyrotechnicsTest, DefaultsOfTheItemBase) {
  Pyrotechnics p;
  EXPECT_FLOAT_EQ(p.StartAngle, 30.0f);
  EXPECT_FLOAT_EQ(p._minDistance, 5.0f);
  EXPECT_FLOAT_EQ(p._maxDistance, 30.0f);
  EXPECT_FLOAT_EQ(p._startDistance, 15.0f);
  EXPECT_FLOAT_EQ(p._height, 10.0f);
  EXPECT_EQ(p.ViewPos, glm::vec3(0, 25, 120));
  EXPECT_FLOAT_EQ(p.ZoomMin, -30.0f);
  EXPECT_FLOAT_EQ(p.ZoomMax, 10.0f);
  EXPECT_FLOAT_EQ(p.FarAngleClampMin, 315.0f);
  EXPECT_FALSE(p.AutoZoom);
  EXPECT_FALSE(p.activ);
}

TEST_F(PyrotechnicsTest, TapLightsOnceAndForAll) {
  game.steps(1);
  menu->CreatePyro(0);
  Pyrotechnics* item = menu->PyroObj.get();
  item->onPointerClick();
  EXPECT_TRUE(item->activ);
  // A second tap must not switch the item off again.
  item->onPointerClick();
  EXPECT_TRUE(item->activ);
  EXPECT_FALSE(item->ShowMode);
}

TEST_F(PyrotechnicsTest, ZoomAsksTheRigWithoutTestingTheItemsOwnFlag) {
  game.steps(1);
  menu->CreatePyro(0);
  Pyrotechnics* item = menu->PyroObj.get();
  // Zoom() does not look at this flag, so the rig is still asked.
  item->AutoZoom = false;
  item->Zoom();
  EXPECT_TRUE(rig->ZoomCondtn);
  EXPECT_TRUE(rig->ZoomMove);
}

}  // namespace
}  // namespace fw::test
