/*
 * Burns a two-part fuse and sets off a belt of firecrackers. update works in stages kept by fit,
 * swap and fit2: it lights the lead, shortens it, hands the fire to the belt segment in
 * switchToBelt, then keeps calling burnBelt. switchToBelt also starts the Boom sequence, which
 * runs on its own random pauses, not on the fire's position. The two meet in anglez, which bang
 * raises and relaxTilt lowers.
 */
#include "ground/lenta.h"

#include <algorithm>

#include "ground/clip_pick.h"
#include "ground/ground_mark.h"
#include "platform/core/euler.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void Lenta::reflect(TypeBuilder<Lenta>& t) {
  t.base<Component>();
  t.field("_fitFire", &Lenta::_fitFire);
  t.field("_fitSmoke", &Lenta::_fitSmoke);
  t.field("BoomPart", &Lenta::BoomPart);
  t.field("fire", &Lenta::fire);
  t.field("smoke", &Lenta::smoke);
  t.field("Fitil1", &Lenta::Fitil1);
  t.field("Fitil2", &Lenta::Fitil2);
  t.field("Fit1_Speed", &Lenta::Fit1_Speed);
  t.field("Fit2_Speed", &Lenta::Fit2_Speed);
  t.field("MinW", &Lenta::MinW);
  t.field("MaxW", &Lenta::MaxW);
  t.field("anglez", &Lenta::anglez);
  t.field("SledH", &Lenta::SledH);
  t.field("boomsled", &Lenta::boomsled);
  t.field("BoomSound", &Lenta::BoomSound);
  t.field("swap", &Lenta::swap);
  t.field("fit", &Lenta::fit);
  t.field("fit2", &Lenta::fit2);
  t.field("i", &Lenta::i);
  t.field("d", &Lenta::d);
  t.field("AudioFit", &Lenta::AudioFit);
  t.field("AudioBoom", &Lenta::AudioBoom);
  t.field("Pyro", &Lenta::Pyro);
  t.field("Svet", &Lenta::Svet);
  // update hands this name to invoke, so the two strings must match.
  t.method("Zoom", &Lenta::Zoom);
}

void Lenta::onCreate() {
  Node& root = node();
  // The belt lies on a circle of radius 0.25 around where it was placed, at a random heading.
  const glm::vec3 centre = root.position();
  root.setPosition({centre.x - 0.25f, centre.y, centre.z});
  // Whole degrees from 15 to 74, as the upper end is excluded.
  root.rotateAround({centre.x, 0.0f, centre.z}, {0.0f, 1.0f, 0.0f}, float(random().range(15, 75)));
  Node* lead = root.find("Fitil");
  if (lead && _fitFire) {
    // Made a child of the lead, so it follows the tilt the lead is given below.
    fire = world().instantiateUnder(_fitFire->node(), lead).get<ParticleEmitter>();
    fire->node().setLocalPosition({0.0f, 0.26f, 0.0f});
  }
  if (lead && _fitSmoke) {
    smoke = world().instantiateUnder(_fitSmoke->node(), lead).get<ParticleEmitter>();
    smoke->node().setLocalPosition({0.0f, 0.295f, 0.0f});
  }
  Fitil1 = root.find("Fitil/FIT");
  Fitil2 = root.find("LENTA_FITIL");
  if (lead) {
    const float x = random().range(-5.0f, 5.0f);
    const float z = random().range(-90.0f, -70.0f);
    lead->setLocalEulerAngles({x, 0.0f, z});
  }
  if (Fitil1)
    if (MeshRenderer* mr = Fitil1->get<MeshRenderer>()) Fit1Mat = &mr->material();
  if (Fitil2)
    if (MeshRenderer* mr = Fitil2->get<MeshRenderer>()) Fit2Mat = &mr->material();
  Pyro = get<Pyrotechnics>();
  if (Node* light = root.find("Svet")) Svet = light->get<PointLight>();
}

void Lenta::update() {
  // A flash of 3 fades at 30 a second, so it is gone in 0.1 s. This stands before the activ test,
  // so a flash dies out even when the item is not active.
  if (PointLight* light = Svet.get(); light && light->intensity > 0.0f)
    light->intensity = std::max(0.0f, light->intensity - 30.0f * dt());
  if (!Pyro || !Pyro->activ) return;
  if (!fit) {
    if (fire) fire->play();
    if (smoke) smoke->play();
    if (AudioFit) AudioFit->play();
    if (Pyro->AutoZoom) invoke("Zoom", 1.0);
    fit = true;
  }
  Node* lead = Fitil1.get();
  if (lead && lead->localScale().y > 0.01f) {
    const float y = lead->localScale().y - Fit1_Speed * dt();
    lead->setLocalScale({1.0f, y, 1.0f});
    if (Fit1Mat) Fit1Mat->tiling = {1.0f, y * 0.25f};
    if (fire) {
      // The fire drops 0.25 for each unit of scale: while the lead shrinks from 1 to 0.01 it goes
      // from 0.26 to about 0.01, keeping to the burning end.
      const float fy = fire->node().localPosition().y - Fit1_Speed * 0.25f * dt();
      fire->node().setLocalPosition({0.0f, fy, 0.0f});
      if (smoke) smoke->node().setLocalPosition({0.0f, fy + 0.03f, 0.0f});
    }
    return;
  }
  if (!swap) switchToBelt();
  burnBelt();
}

void Lenta::switchToBelt() {
  Node& root = node();
  if (Fitil1) Fitil1->setLocalPosition({0.0f, -2.0f, 0.0f});
  swap = true;
  const glm::quat alongBelt = eulerToQuat({-15.0f, 90.0f, -90.0f});
  if (fire) {
    // The local pose is set after the change of parent, because it is measured in the new parent's
    // frame.
    fire->node().setParent(&root, true);
    fire->node().setLocalPosition({0.51f, 0.0f, 0.0f});
    fire->node().setLocalRotation(alongBelt);
  }
  if (smoke) {
    smoke->node().setParent(&root, true);
    smoke->node().setLocalPosition({0.545f, 0.0f, 0.0f});
    smoke->node().setLocalRotation(alongBelt);
  }
  if (Node* shadow = root.find("Shadow")) world().destroy(*shadow);
  startSequence("Boom", Boom());
  if (AudioFit) AudioFit->volume = 0.2f;
}

void Lenta::burnBelt() {
  Node* segment = Fitil2.get();
  if (segment && segment->localScale().y > 0.01f) {
    const float y = segment->localScale().y - Fit2_Speed * dt();
    segment->setLocalScale({1.0f, y, 1.0f});
    if (Fit2Mat) Fit2Mat->tiling = {y, 1.0f};
    if (fire) {
      // The fire covers 0.5 per unit of scale, so it runs from x 0.51 to about 0.015 as the
      // segment shrinks from 1 to 0.01.
      const float fx = fire->node().localPosition().x - Fit2_Speed * 0.5f * dt();
      fire->node().setLocalPosition({fx, 0.0f, 0.0f});
      if (smoke) smoke->node().setLocalPosition({fx + 0.03f, 0.0f, 0.0f});
    }
    relaxTilt();
    return;
  }
  if (!fit2) {
    if (fire) fire->stop();
    if (smoke) smoke->stop();
    if (AudioFit) AudioFit->stop();
    if (segment) segment->setLocalPosition({0.0f, -2.0f, 0.0f});
    fit2 = true;
  }
  // The belt settles back after each jolt even once its fuse is spent; without this the bangs
  // that follow would tip it 12 degrees further each.
  if (anglez > 0.0f) relaxTilt();
}

void Lenta::relaxTilt() {
  // At 120 degrees a second one jolt of 12 is gone in 0.1 s; with shorter pauses between bangs the
  // tilt builds up.
  if (anglez > 0.0f) anglez -= 120.0f * dt();
  Node& root = node();
  root.setEulerAngles({0.0f, root.eulerAngles().y, anglez});
}

Sequence Lenta::Boom() {
  // i is a member because BoomAngle reads it. Firecracker i is root child i + 2, so the order of
  // those children must not change while the sequence runs.
  for (i = 0; i < kFirecrackers; ++i) {
    if (Node* firecracker = node().child(size_t(i) + 2)) bang(*firecracker);
    co_await seconds(random().range(MinW, MaxW));
  }
}

void Lenta::bang(Node& firecracker) {
  Node& root = node();
  if (Svet) Svet->intensity = 3.0f;
  firecracker.translateSelf({0.0f, 0.0f, -0.1f});
  // Switched off, not destroyed, so it keeps its child index and its position can still be read
  // below.
  firecracker.setActive(false);
  if (BoomPart) world().instantiate(BoomPart->node(), firecracker.position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  anglez += 12.0f;
  root.setEulerAngles({0.0f, root.eulerAngles().y + random().range(-5.0f, 5.0f), anglez});
  const float r1 = random().range(-0.02f, 0.0f);
  const float r2 = random().range(-0.02f, 0.02f);
  root.setPosition(root.position() + glm::vec3(r1, 0.0f, r2));
  // Called after the root has turned: it sets world angles, which a later root turn would change.
  BoomAngle();
  if (AudioBoom) AudioBoom->playOneShot(pickClip(BoomSound, random()));
  if (++d > 2) {
    d = 0;
    // The root has just turned and shifted, so the position is read again. 24 bangs give 8 marks,
    // and SledH rises from 0.001 to 0.008 for the last, so no two lie at the same height.
    const glm::vec3 at = firecracker.position();
    if (boomsled) layGroundMark(world(), *boomsled, {at.x, SledH, at.z});
    SledH += 0.001f;
  }
}

void Lenta::BoomAngle() {
  if (i > kFirecrackers - 1) return;
  Node& root = node();
  // Covers the current firecracker and those still to fire: at i = 22 these are children 24 and
  // 25.
  for (size_t k = size_t(i) + 2; k < size_t(kFirecrackers) + 2; ++k)
    if (Node* c = root.child(k)) c->setEulerAngles({random().range(-2.0f, 10.0f), c->eulerAngles().y, 0.0f});
}

void Lenta::Zoom() {
  // Tested again: the user may have switched auto-zoom off during the wait.
  if (Pyro && Pyro->AutoZoom && Pyro->CamContr) Pyro->CamContr->AutoZoom();
}

}  // namespace fw
