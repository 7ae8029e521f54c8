#pragma once
#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace fw {

// Gives any item a random tilt when it is made (±randoma_xz about x and z, ±randoma_y about
// y), keeping the item's first child level. The fuse-placement fields are carried by item
// templates but take no part in the tilt.
class RAND_ANGLE : public Component {
  FW_COMPONENT(RAND_ANGLE)
 public:
  float randoma_xz = 4.0f;
  float randoma_y = 30.0f;
  float anglex = 0.0f;
  float angley = 0.0f;
  float anglez = 0.0f;
  bool create_fitil = true;
  Ref<Node> fitil;
  glm::vec3 fitil_pos{0.0f};
  float fitil_depth = 0.0f;
  float fitil_speed = 0.0f;
  bool random_anglxz = true;

  void onCreate() override;
};

}  // namespace fw
