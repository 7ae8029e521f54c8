/*
 * Puts a fizz stage ahead of the bang: FireStart plays the sound and the emitter, then schedules
 * Boom by name.
 */
#include "ground/zhmyh_n.h"

#include "platform/scene/node.h"

namespace fw {

void ZhmyhN::reflect(TypeBuilder<ZhmyhN>& t) {
  t.base<FuseFirecrackers>();
  t.field("FierPart", &ZhmyhN::FierPart);
  t.field("ZhmyhSound", &ZhmyhN::ZhmyhSound);
  t.method("FireStart", &ZhmyhN::FireStart);
}

void ZhmyhN::FireStart() {
  if (SoundSource* s = Sound.get()) {
    s->minDistance = 10.0f;
    s->maxDistance = 400.0f;
    s->clip = ZhmyhSound;
    s->play();
  }
  if (!FierPart) return;
  FierPart->play();
  // The delay is read from the emitter, so changing its duration also moves the bang.
  invoke("Boom", FierPart->main().duration);
}

}  // namespace fw
