/*
 * Adds a self-lighting fuse to the firecracker it derives from. The first update with activ set
 * starts the sound, the fuse fire and the smoke, then launches the StartFire sequence and a
 * separate timer for BDBoom. The two do not wait for each other, so the lengths of the waits alone
 * decide how long the flare is seen before the bang.
 */
#include "ground/black_death_n.h"

#include "ground/fire_flare.h"
#include "ground/material_slot.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/scene/node.h"

namespace fw {

void BlackDeathN::reflect(TypeBuilder<BlackDeathN>& t) {
  t.base<FuseFirecrackers>();
  t.field("WaitStopFire", &BlackDeathN::WaitStopFire);
  t.field("WaitStartFlame", &BlackDeathN::WaitStartFlame);
  t.field("WaitBoom", &BlackDeathN::WaitBoom);
  t.field("FirePart", &BlackDeathN::FirePart);
  t.field("SmokePart", &BlackDeathN::SmokePart);
  t.field("SparksPart", &BlackDeathN::SparksPart);
  t.field("MatId", &BlackDeathN::MatId);
  t.field("Offset", &BlackDeathN::Offset);
  t.field("flame", &BlackDeathN::flame);
  t.field("FireLight", &BlackDeathN::FireLight);
  t.method("BDBoom", &BlackDeathN::BDBoom);
}

void BlackDeathN::update() {
  FuseFirecrackers::update();
  // The base update has already run by this point, so it keeps running every frame, before and
  // after the fuse is lit.
  if (flame || !activ) return;
  if (Sound) Sound->play();
  if (FirePart) FirePart->play();
  if (SmokePart) SmokePart->play();
  startSequence("StartFire", StartFire());
  invoke("BDBoom", WaitBoom);
  flame = true;
}

Sequence BlackDeathN::StartFire() {
  co_await seconds(WaitStopFire);
  // The body gets its burnt look by shifting the texture of material slot MatId.
  if (MeshRenderer* body = get<MeshRenderer>())
    if (Material* m = ownMaterial(*body, MatId)) m->offset = {0.0f, Offset};
  if (FirePart) FirePart->stop();
  if (AutoZoom && CamContr) CamContr->AutoZoom();
  // This wait starts after the first one ends: with WaitStopFire 1 and WaitStartFlame 0.5 the
  // flare comes 1.5 s after the tap.
  co_await seconds(WaitStartFlame);
  if (FirePart) {
    setFlareFire(*FirePart);
    FirePart->play();
  }
  if (SmokePart) setFlareSmoke(*SmokePart);
  if (FireLight) FireLight->ChangeValue(4.0f);
  if (SparksPart) SparksPart->play();
}

void BlackDeathN::BDBoom() {
  if (FirePart) FirePart->stop();
  if (SparksPart) SparksPart->stop();
  if (SmokePart) SmokePart->stop();
  // The bang itself is the inherited Boom; this method first puts out the three emitters that the
  // base class does not hold.
  Boom();
}

}  // namespace fw
