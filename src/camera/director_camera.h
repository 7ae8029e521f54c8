#pragma once
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "camera/camera_controller.h"
#include "platform/scene/component.h"
#include "platform/ui/ui_image.h"

namespace fw {

// The hands-free camera: while on, it frames every live effect and every item in play and
// moves there smoothly, so a show can be watched without touching the screen. A touch on the
// 3-D view (or the button again) hands the camera back to the user just as they left it.
class DirectorCamera : public Component {
  FW_COMPONENT(DirectorCamera)
 public:
  Ref<CameraController> Rig;
  std::vector<Ref<UiImage>> Icons;  // the buttons' icons, lit while the director has the camera
  bool On = false;

  void Toggle();
  void update() override;

 private:
  // How often the live effects are gathered, and how fast the view follows them (seconds).
  static constexpr float kGatherEvery = 0.1f;
  static constexpr float kFollow = 0.3f;
  static constexpr float kWiden = 0.3f;
  static constexpr float kNarrow = 1.5f;

  void takeOver();
  void handBack();
  void gather();
  void frameTargets(float dt);
  void showState();

  struct Pose {
    glm::vec3 rigPosition{0.0f};
    glm::quat rigRotation{1, 0, 0, 0};
    glm::vec3 camPosition{0.0f};
    glm::quat camRotation{1, 0, 0, 0};
  };
  Pose userPose_;
  bool userEnabled_ = false;
  float yaw_ = 0.0f;
  float sinceGather_ = 0.0f;
  bool haveTargets_ = false;
  glm::vec3 lo_{0.0f}, hi_{0.0f};  // the gathered targets' box, padded by their reach
  glm::vec3 centre_{0.0f};
  float distance_ = 0.0f;
  bool settled_ = false;
};

}  // namespace fw
