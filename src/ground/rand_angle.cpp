/*
 * Tilts the item's node once at creation through tiltAtRandom and keeps the angles it returns in
 * anglex, angley and anglez.
 */
#include "ground/rand_angle.h"

#include "ground/item_pose.h"
#include "platform/core/random.h"
#include "platform/scene/node.h"

namespace fw {

void RAND_ANGLE::reflect(TypeBuilder<RAND_ANGLE>& t) {
  t.base<Component>();
  t.field("randoma_xz", &RAND_ANGLE::randoma_xz);
  t.field("randoma_y", &RAND_ANGLE::randoma_y);
  t.field("anglex", &RAND_ANGLE::anglex);
  t.field("angley", &RAND_ANGLE::angley);
  t.field("anglez", &RAND_ANGLE::anglez);
  t.field("create_fitil", &RAND_ANGLE::create_fitil);
  t.field("fitil", &RAND_ANGLE::fitil);
  t.field("fitil_pos", &RAND_ANGLE::fitil_pos);
  t.field("fitil_depth", &RAND_ANGLE::fitil_depth);
  t.field("fitil_speed", &RAND_ANGLE::fitil_speed);
  t.field("random_anglxz", &RAND_ANGLE::random_anglxz);
}

void RAND_ANGLE::onCreate() {
  // randoma_xz is passed twice because one limit serves both x and z; with the defaults the limits
  // are {4, 30, 4}, so the item turns far more than it leans.
  const glm::vec3 tilt = tiltAtRandom(node(), random(), {randoma_xz, randoma_y, randoma_xz}, true);
  anglex = tilt.x;
  angley = tilt.y;
  anglez = tilt.z;
}

}  // namespace fw
