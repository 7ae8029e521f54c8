/*
 * Adds a self-lit countdown in front of the inherited bang. update waits for activ, lights the
 * emitters once, then lets Wait run past WaitSmoke and WaitSpark to 0, where it calls Boom. flame
 * and smoke record that lighting and bang have happened; LT and the light stay in the base class's
 * care.
 */
#include "ground/korsar_firecrackers.h"

#include "ground/material_slot.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/scene/node.h"

namespace fw {

void KorsarFirecrackers::reflect(TypeBuilder<KorsarFirecrackers>& t) {
  t.base<FuseFirecrackers>();
  t.field("Wait", &KorsarFirecrackers::Wait);
  t.field("WaitSmoke", &KorsarFirecrackers::WaitSmoke);
  t.field("WaitSpark", &KorsarFirecrackers::WaitSpark);
  t.field("FlamePart", &KorsarFirecrackers::FlamePart);
  t.field("SmokePart", &KorsarFirecrackers::SmokePart);
  t.field("SparkPart", &KorsarFirecrackers::SparkPart);
  t.field("MatId", &KorsarFirecrackers::MatId);
  t.field("Offset", &KorsarFirecrackers::Offset);
  t.field("flame", &KorsarFirecrackers::flame);
  t.field("smoke", &KorsarFirecrackers::smoke);
}

void KorsarFirecrackers::update() {
  // The fade runs before the bang, so the frame that calls Boom keeps the flash at full
  // LightIntensity and dimming starts on the next.
  FuseFirecrackers::update();
  if (!flame) {
    if (!activ) return;
    if (Sound) Sound->play();
    if (FlamePart) FlamePart->play();
    if (SmokePart) SmokePart->play();
    if (SparkPart) SparkPart->play();
    flame = true;
    return;
  }
  Wait -= dt();
  if (FlamePart && FlamePart->isPlaying() && Wait < WaitSmoke) {
    if (MeshRenderer* body = get<MeshRenderer>())
      if (Material* m = ownMaterial(*body, MatId)) m->offset = {Offset, 0.0f};
    FlamePart->stop();
  }
  if (SparkPart && SparkPart->isPlaying() && Wait < WaitSpark) {
    if (AutoZoom && CamContr) CamContr->AutoZoom();
    SparkPart->stop();
  }
  // Wait goes on falling after the bang, so smoke is what stops Boom from running each frame.
  if (Wait <= 0.0f && !smoke) {
    Boom();
    if (SmokePart) SmokePart->stop();
    smoke = true;
  }
}

}  // namespace fw
