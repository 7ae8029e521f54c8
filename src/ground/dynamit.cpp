/*
 * Sets off a dynamite stick in a single call. onCreate tilts the body, fixes column_ and places
 * the blast emitters there ahead of time; Boom then plays sound and emitters, lays the mark
 * through CreateSled and lowers the body. Both phases share column_, so the effects do not depend
 * on how the body lies at the bang.
 */
#include "ground/dynamit.h"

#include "ground/clip_pick.h"
#include "ground/ground_mark.h"
#include "ground/item_pose.h"
#include "platform/core/random.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void DYNAMIT::reflect(TypeBuilder<DYNAMIT>& t) {
  t.base<Component>();
  t.field("boom_part", &DYNAMIT::boom_part);
  t.field("boom_part2", &DYNAMIT::boom_part2);
  t.field("boomd2", &DYNAMIT::boomd2);
  t.field("boomd3", &DYNAMIT::boomd3);
  t.field("_boom_sled", &DYNAMIT::_boom_sled);
  t.field("_boomSledSise", &DYNAMIT::_boomSledSise);
  t.field("parthight", &DYNAMIT::parthight);
  t.field("anglex", &DYNAMIT::anglex);
  t.field("angley", &DYNAMIT::angley);
  t.field("anglez", &DYNAMIT::anglez);
  t.field("Expl", &DYNAMIT::Expl);
  t.field("Sound", &DYNAMIT::Sound);
  t.method("Boom", &DYNAMIT::Boom);
}

void DYNAMIT::onCreate() {
  Node& root = node();
  const glm::vec3 tilt = tiltAtRandom(root, random(), {3.0f, 30.0f, 3.0f}, true);
  anglex = tilt.x;
  angley = tilt.y;
  anglez = tilt.z;
  if (Node* second = root.child(1)) Sound = second->get<SoundSource>();
  // Has to be set before the emitters are placed, since their position is built from it.
  column_ = columnPoint(root, 0.0f);
  const glm::vec3 at = column_ + glm::vec3(0.0f, parthight, 0.0f);
  const glm::quat level(1.0f, 0.0f, 0.0f, 0.0f);
  if (boom_part) boomd2 = world().instantiate(boom_part->node(), at, level).get<ParticleEmitter>();
  if (boom_part2) boomd3 = world().instantiate(boom_part2->node(), at, level).get<ParticleEmitter>();
}

void DYNAMIT::Boom() {
  if (SoundSource* s = Sound.get()) {
    s->minDistance = 20.0f;
    s->maxDistance = 400.0f;
    s->clip = pickClip(Expl, random());
    s->play();
  }
  if (boomd2) boomd2->play();
  if (boom_part2 && boomd3) boomd3->play();
  CreateSled();
  // The step follows the body's own tilted axis, so with the small tilt it ends nearly one unit
  // lower.
  node().translateSelf({0.0f, -1.0f, 0.0f});
}

void DYNAMIT::CreateSled() {
  if (!_boom_sled) return;
  Node& mark = layGroundMark(world(), *_boom_sled, column_ + glm::vec3(0.0f, 0.001f, 0.0f));
  // The mark is turned 90 degrees about x, so its local x and y span the ground and z stays 1.
  mark.setLocalScale({_boomSledSise, _boomSledSise, 1.0f});
}

}  // namespace fw
