/*
 * Burns and bangs a firecracker without a separate fuse. onCreate prepares the bang emitter in
 * column_ and finds Pyro on the same node; update waits for Pyro's activ, then counts Wait down
 * past two thresholds to bang. flame marks that burning has begun and smoke that the bang is done,
 * so each happens once.
 */
#include "ground/korsar.h"

#include "ground/clip_pick.h"
#include "ground/ground_mark.h"
#include "ground/item_pose.h"
#include "ground/material_slot.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/core/random.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void korsar::reflect(TypeBuilder<korsar>& t) {
  t.base<Component>();
  t.field("boomd", &korsar::boomd);
  t.field("boomd2", &korsar::boomd2);
  t.field("boom_sled", &korsar::boom_sled);
  t.field("Wait", &korsar::Wait);
  t.field("Wait_smoke", &korsar::Wait_smoke);
  t.field("Wait_iskr", &korsar::Wait_iskr);
  t.field("randomang", &korsar::randomang);
  t.field("flame_part", &korsar::flame_part);
  t.field("smoke_part", &korsar::smoke_part);
  t.field("iskr_part", &korsar::iskr_part);
  t.field("mat_id", &korsar::mat_id);
  t.field("offset", &korsar::offset);
  t.field("Expl", &korsar::Expl);
  t.field("boomSledSize", &korsar::boomSledSize);
  t.field("anglex", &korsar::anglex);
  t.field("angley", &korsar::angley);
  t.field("anglez", &korsar::anglez);
  t.field("flame", &korsar::flame);
  t.field("smoke", &korsar::smoke);
  t.field("Sound", &korsar::Sound);
  t.field("Pyro", &korsar::Pyro);
}

void korsar::onCreate() {
  Node& root = node();
  const glm::vec3 tilt = tiltAtRandom(root, random(), {randomang, 30.0f, randomang}, true);
  anglex = tilt.x;
  angley = tilt.y;
  anglez = tilt.z;
  Sound = get<SoundSource>();
  column_ = columnPoint(root, 0.0f);
  if (boomd)
    boomd2 = world()
                 .instantiate(boomd->node(), column_ + glm::vec3(0.0f, 0.2f, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
                 .get<ParticleEmitter>();
  Pyro = get<Pyrotechnics>();
}

void korsar::update() {
  if (!flame) {
    if (!Pyro || !Pyro->activ) return;
    if (Sound) Sound->play();
    if (flame_part) flame_part->play();
    if (smoke_part) smoke_part->play();
    if (iskr_part) iskr_part->play();
    flame = true;
    // The countdown starts on the next frame, so the lighting frame takes nothing off Wait.
    return;
  }
  // With Wait 3, Wait_smoke 2 and Wait_iskr 1 the flame ends after about 1 s, the sparks after 2 s
  // and the bang comes at 3 s. With all three at their default of 3, flame and sparks end on the
  // first counted frame.
  Wait -= dt();
  if (flame_part && flame_part->isPlaying() && Wait < Wait_smoke) {
    if (MeshRenderer* body = get<MeshRenderer>())
      if (Material* m = ownMaterial(*body, mat_id)) m->offset = {offset, 0.0f};
    flame_part->stop();
  }
  if (iskr_part && iskr_part->isPlaying() && Wait < Wait_iskr) {
    // Pyro is not tested again here, as update sets flame only after finding Pyro.
    if (Pyro->AutoZoom) Pyro->Zoom();
    iskr_part->stop();
  }
  if (Wait <= 0.0f && !smoke) bang();
}

void korsar::bang() {
  if (SoundSource* s = Sound.get()) {
    s->maxDistance = 300.0f;
    // The source that played the burning sound is reused, so the bang clip takes its place.
    s->clip = pickClip(Expl, random());
    s->play();
  }
  if (boomd2) boomd2->play();
  if (boom_sled) {
    Node& mark = layGroundMark(world(), *boom_sled, column_ + glm::vec3(0.0f, 0.001f, 0.0f));
    // z stays 1: the mark lies flat, so x and y give its size on the ground.
    mark.setLocalScale({boomSledSize, boomSledSize, 1.0f});
  }
  node().translateSelf({0.0f, -1.0f, 0.0f});
  if (smoke_part) smoke_part->stop();
  smoke = true;
}

}  // namespace fw
