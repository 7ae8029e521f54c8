#pragma once
#include <gtest/gtest.h>

#include "camera/camera_controller.h"
#include "game_world.h"

namespace fw::test {

// Rig { CameraController } └─ Main Camera { Camera }, with two magnifier icons.
class RigFixture : public testing::Test {
 protected:
  explicit RigFixture(Screen screen = {1080, 1920}) {
    game.world.setService(std::make_shared<Screen>(screen));
    Node& rigNode = game.world.createNode("Rig");
    Node& camNode = game.world.createNode("Main Camera", &rigNode);
    cam = &camNode.add<Camera>();
    cam->fieldOfView = 60.0f;
    lupaM = std::make_shared<Picture>(Picture{"lupa_minus", "lupa_minus"});
    lupaP = std::make_shared<Picture>(Picture{"lupa_plus", "lupa_plus"});
    for (int i = 0; i < 2; ++i) icons.push_back(&game.world.createNode("Lupa" + std::to_string(i)).add<UiImage>());
    auto& r = rigNode.add<CameraController>();
    rig = &r;
    r.Cam = cam;
    r.RotationSpeed = 180.0f;  // degrees per full-width drag
    r.AngleSpeed = 1.25f;      // a full-height drag covers the pitch range, soft ends and all
    r.FarRotationSpeed = 90.0f;
    r.FarAngleSpeed = 0.5f;
    r.Inertia = 5.0f;
    r.TZoomSpeed = 1.6f;  // a spread of one screen covers 1.6 zoom ranges
    r.TFarZoomSpeed = 2.0f;
    r.FarAngleClampMax = 359.0f;
    r.LupaM = lupaM;
    r.LupaP = lupaP;
    for (UiImage* i : icons) r.LupaImage.push_back(i);
  }

  // An item's framing: pitch 30, offsets -15 (start), -5 (nearest), -30 (farthest), pivot 1.
  void nearFraming() { rig->DefaultPos(30, 10, 75, -15, -5, -30, 1, false, {0, 25, 120}, -30, 10, 0, 315); }
  // The show framing.
  void showFraming() { rig->DefaultPos(30, 10, 75, -45, -30, -60, 3.1f, true, {0, 25, 120}, 30, 10, 350, 315); }

  Node& camNode() { return cam->node(); }
  float camZ() { return camNode().localPosition().z; }
  float rigPitch() { return rig->node().eulerAngles().x; }
  float rigYaw() { return rig->node().eulerAngles().y; }

  GameWorld game{"rig"};
  Camera* cam = nullptr;
  CameraController* rig = nullptr;
  PicturePtr lupaM, lupaP;
  std::vector<UiImage*> icons;
};

}  // namespace fw::test
