/*
 * Runs a firecracker from tap to bang. Creation tilts the body, finds its neighbours and places
 * the blast emitter in advance. Update waits for Pyro to become active, then starts two
 * independent timers: the StartFire sequence for the looks of the fuse and flare, and a delayed
 * Boom for the bang. Both the blast and the ground mark use column_, the point fixed at creation.
 */
#include "ground/black_death.h"

#include "ground/clip_pick.h"
#include "ground/fire_flare.h"
#include "ground/ground_mark.h"
#include "ground/item_pose.h"
#include "ground/material_slot.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/core/random.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void BlackDeath::reflect(TypeBuilder<BlackDeath>& t) {
  t.base<Component>();
  t.field("boomd", &BlackDeath::boomd);
  t.field("boomd2", &BlackDeath::boomd2);
  t.field("boom_sled", &BlackDeath::boom_sled);
  t.field("WaitStopFire", &BlackDeath::WaitStopFire);
  t.field("WaitStartFlame", &BlackDeath::WaitStartFlame);
  t.field("WaitBoom", &BlackDeath::WaitBoom);
  t.field("FirePart", &BlackDeath::FirePart);
  t.field("SparksPart", &BlackDeath::SparksPart);
  t.field("smoke_part", &BlackDeath::smoke_part);
  t.field("mat_id", &BlackDeath::mat_id);
  t.field("offset", &BlackDeath::offset);
  t.field("Expl", &BlackDeath::Expl);
  t.field("boomSledSize", &BlackDeath::boomSledSize);
  t.field("anglex", &BlackDeath::anglex);
  t.field("angley", &BlackDeath::angley);
  t.field("anglez", &BlackDeath::anglez);
  t.field("flame", &BlackDeath::flame);
  t.field("Sound", &BlackDeath::Sound);
  t.field("Pyro", &BlackDeath::Pyro);
  t.field("FireLight", &BlackDeath::FireLight);
  t.method("Boom", &BlackDeath::Boom);
}

void BlackDeath::onCreate() {
  Node& root = node();
  // Whole degrees from -4 to 3 about x and z.
  anglex = float(random().range(-4, 4));
  angley = random().range(-30.0f, 30.0f);
  anglez = float(random().range(-4, 4));
  root.rotateSelf({anglex, angley, anglez});
  // This follows the random tilt, since it works on the pose that the rotation leaves.
  levelFirstChild(root);
  Sound = get<SoundSource>();
  column_ = columnPoint(root, 0.0f);
  // From here on boomd2 is the placed instance, 0.15 above the column point, and boomd stays the
  // source it was made from.
  if (boomd)
    boomd2 = world()
                 .instantiate(boomd->node(), column_ + glm::vec3(0.0f, 0.15f, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
                 .get<ParticleEmitter>();
  // The activ flag is read from a Pyrotechnics component on the same node; without one, update
  // never starts the fuse.
  Pyro = get<Pyrotechnics>();
  if (FirePart) FireLight = FirePart->get<LightKorsar>();
}

void BlackDeath::update() {
  // The flame flag lets the start happen once, although activ may stay set for many frames.
  if (flame || !Pyro || !Pyro->activ) return;
  if (Sound) Sound->play();
  if (FirePart) FirePart->play();
  if (smoke_part) smoke_part->play();
  startSequence("StartFire", StartFire());
  // The delay counts from the tap, not from the flare, so WaitBoom must exceed WaitStopFire plus
  // WaitStartFlame for the flare to show. With 1 and 0.5 the flare starts at 1.5 s and, at the
  // default WaitBoom, burns until 4 s.
  invoke("Boom", WaitBoom);
  flame = true;
}

Sequence BlackDeath::StartFire() {
  co_await seconds(WaitStopFire);
  if (MeshRenderer* body = get<MeshRenderer>())
    if (Material* m = ownMaterial(*body, mat_id)) m->offset = {0.0f, offset};
  // The same emitter serves as fuse fire and flare: it is stopped here, given the flare settings
  // after the second wait and played again.
  if (FirePart) FirePart->stop();
  if (Pyro && Pyro->AutoZoom) Pyro->Zoom();
  co_await seconds(WaitStartFlame);
  if (FirePart) {
    setFlareFire(*FirePart);
    FirePart->play();
  }
  if (smoke_part) setFlareSmoke(*smoke_part);
  if (FireLight) FireLight->ChangeValue(4.0f);
  if (SparksPart) SparksPart->play();
}

void BlackDeath::Boom() {
  if (FirePart) FirePart->stop();
  if (SparksPart) SparksPart->stop();
  if (smoke_part) smoke_part->stop();
  if (SoundSource* s = Sound.get()) {
    // The source that hissed for the fuse now plays the bang, so its range and clip are changed
    // before play.
    s->maxDistance = 300.0f;
    s->clip = pickClip(Expl, random());
    s->play();
  }
  if (boomd2) boomd2->play();
  if (boom_sled) {
    // The mark lies 0.001 above the column point, which keeps it from sharing a plane with a
    // surface at that height.
    Node& mark = layGroundMark(world(), *boom_sled, column_ + glm::vec3(0.0f, 0.001f, 0.0f));
    mark.setLocalScale({boomSledSize, boomSledSize, 1.0f});
  }
  // The spent body is lowered, not destroyed: Sound sits on this node and has only just started
  // the bang.
  node().translateSelf({0.0f, -1.0f, 0.0f});
}

}  // namespace fw
