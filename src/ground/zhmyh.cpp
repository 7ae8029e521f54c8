/*
 * Runs a firecracker in two stages that share one sound source. onCreate prepares the source, the
 * remembered ground point and the second emitter; Boom starts the first stage; update waits for
 * that stage's emitter and then runs the second stage once, guarded by `boom2`.
 */
#include "ground/zhmyh.h"

#include "ground/clip_pick.h"
#include "ground/ground_mark.h"
#include "ground/item_pose.h"
#include "platform/core/random.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void Zhmyh::reflect(TypeBuilder<Zhmyh>& t) {
  t.base<Component>();
  t.field("fire_part", &Zhmyh::fire_part);
  t.field("boom_part2", &Zhmyh::boom_part2);
  t.field("boomd3", &Zhmyh::boomd3);
  t.field("_boom_sled", &Zhmyh::_boom_sled);
  t.field("boom", &Zhmyh::boom);
  t.field("boom2", &Zhmyh::boom2);
  t.field("Expl", &Zhmyh::Expl);
  t.field("Sound", &Zhmyh::Sound);
  t.method("Boom", &Zhmyh::Boom);
}

void Zhmyh::onCreate() {
  Node& root = node();
  tiltAtRandom(root, random(), {3.0f, 30.0f, 3.0f}, true);
  if (Node* second = root.child(1)) Sound = second->get<SoundSource>();
  // Kept from creation, so the mark laid later does not follow the item when update sinks it.
  column_ = columnPoint(root, 0.0f);
  if (boom_part2)
    boomd3 = world()
                 .instantiate(boom_part2->node(), column_ + glm::vec3(0.0f, 0.35f, 0.0f),
                              glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
                 .get<ParticleEmitter>();
}

void Zhmyh::Boom() {
  if (SoundSource* s = Sound.get()) {
    s->minDistance = 10.0f;
    s->maxDistance = 400.0f;
    s->clip = clipAt(Expl, 0);
    s->play();
  }
  if (fire_part) fire_part->play();
  boom = true;
}

void Zhmyh::update() {
  // A missing fire_part counts as finished, so the bang then comes in the first update after Boom.
  if (!boom || boom2 || (fire_part && !fire_part->isStopped())) return;
  if (boomd3) boomd3->play();
  // Sinks the item one unit along its own y axis, which the random tilt has turned slightly.
  node().translateSelf({0.0f, -1.0f, 0.0f});
  if (_boom_sled) {
    Node& mark = layGroundMark(world(), *_boom_sled, column_ + glm::vec3(0.0f, 0.001f, 0.0f));
    mark.setLocalScale({1.5f, 1.5f, 1.0f});
  }
  // Only the clip changes; the distances set in Boom stay in force.
  if (SoundSource* s = Sound.get()) {
    s->clip = clipAt(Expl, 1);
    s->play();
  }
  boom2 = true;
}

}  // namespace fw
