#pragma once
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/graphics/point_light.h"
#include "platform/scene/component.h"
#include "platform/sound/sound_source.h"

namespace fw {

// Runs the built-in night show: bursts from its effect templates at random places in the sky,
// each heard as far away as it is seen (sound travel brings the report later), now and then a
// ground flash that lights the field.
class DemoDirector : public Component {
  FW_COMPONENT(DemoDirector)
 public:
  std::vector<Ref<Node>> Bursts;
  std::vector<SoundClipPtr> Reports;
  SoundClipPtr Launch;
  Ref<Node> Flash;  // template: a point light, optionally with an emitter
  SoundClipPtr FlashSound;
  float MinInterval = 0.5f;
  float MaxInterval = 1.4f;
  float FlashInterval = 5.0f;
  glm::vec3 Area{14.0f, 14.0f, 12.0f};  // half extents of where bursts happen
  glm::vec3 Centre{0.0f, 40.0f, 25.0f};

  void start() override;
  void update() override;

 private:
  void report(glm::vec3 at, const SoundClipPtr& clip);
  void burst();
  void flash();
  float nextBurst_ = 0.0f;
  float nextFlash_ = 0.0f;
  struct Fading {
    Ref<PointLight> light;
    float age;
    float peak;
  };
  std::vector<Fading> flashes_;
};

}  // namespace fw
