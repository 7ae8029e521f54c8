/*
 * Burns the sparkler down by one number, offset, which drives the texture scroll, the sinking of
 * the sparks, the fading of the sound and the end of the burn. Once activ is set, update lights it
 * on its first pass and advances it each frame after that.
 */
#include "ground/bengal.h"

#include "ground/material_slot.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/core/random.h"
#include "platform/scene/node.h"
#include "platform/sound/sound_source.h"

namespace fw {

void BENGAL::reflect(TypeBuilder<BENGAL>& t) {
  t.base<Pyrotechnics>();
  t.field("offset", &BENGAL::offset);
  t.field("fire", &BENGAL::fire);
  t.field("stop", &BENGAL::stop);
  t.field("BurnLength", &BENGAL::BurnLength);
}

void BENGAL::onCreate() {
  const float x = random().range(-5.0f, 5.0f);
  const float z = random().range(-5.0f, 5.0f);
  node().rotateSelf({x, 0.0f, z});
}

void BENGAL::update() {
  if (!activ) return;
  SoundSource* sound = get<SoundSource>();
  if (offset < kBurntOffset) {
    // Despite its name, stop is true while the sparkler burns. With the defaults the burn lasts
    // 0.495 / 0.02 = 24.75 s, so the sparks sink 0.3 / 24.75, about 0.012 units per second.
    if (!stop) {
      if (fire) fire->play();
      if (sound) sound->play();
      stop = true;
      // The sparks reach the end of the coating just as the texture shows it burnt.
      sinkSpeed_ = BurnLength * 0.02f / (kBurntOffset - offset);
    }
    offset += 0.02f * dt();
    if (fire) fire->node().translateSelf({0.0f, -sinkSpeed_ * dt(), 0.0f});
    // The material is fetched once and kept; until it is found, each frame tries again.
    if (!burning_)
      if (MeshRenderer* body = get<MeshRenderer>()) burning_ = ownMaterial(*body, 2);
    if (burning_) burning_->offset = {-0.111111f, offset};
  }
  // The volume runs from 1 at offset 0.7 to 0.12 at 0.74, where the sound is stopped.
  if (offset > 0.7f && stop && sound) sound->volume = 1.0f - 22.0f * (offset - 0.7f);
  if (offset >= kBurntOffset && stop) {
    if (fire) fire->stop();
    if (sound) sound->stop();
    // Clearing stop makes the shutdown run once. The offset stays at its end value, so the
    // lighting branch above is not entered again.
    stop = false;
  }
}

}  // namespace fw
