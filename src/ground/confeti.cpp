/*
 * Fires a confetti shooter once: after onCreate has tilted it, update waits for activ, runs the
 * effects in one frame and sets zalpa.
 */
#include "ground/confeti.h"

#include "ground/item_pose.h"
#include "platform/core/random.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/sound/sound_source.h"

namespace fw {

void Confeti::reflect(TypeBuilder<Confeti>& t) {
  t.base<Pyrotechnics>();
  t.field("zalp", &Confeti::zalp);
  t.field("zalpa", &Confeti::zalpa);
  t.field("anglex", &Confeti::anglex);
  t.field("anglez", &Confeti::anglez);
  t.field("angley", &Confeti::angley);
}

void Confeti::onCreate() {
  const glm::vec3 tilt = tiltAtRandom(node(), random(), {3.0f, 30.0f, 3.0f}, true);
  anglex = tilt.x;
  angley = tilt.y;
  anglez = tilt.z;
}

void Confeti::update() {
  // zalpa stays set after the salvo; without it each active frame would replay the salvo and the
  // pop.
  if (!activ || zalpa) return;
  if (Node* cap = node().child(1)) world().destroy(*cap);
  if (zalp) zalp->play();
  if (SoundSource* sound = get<SoundSource>()) sound->play();
  if (AutoZoom) Zoom();
  zalpa = true;
}

}  // namespace fw
