/*
 * Runs a ground flyer from ignition to its burst in the air. onCreate draws heading, drift and
 * flight time, and nothing moves until Boom sets start. From then on update calls fly while wait
 * lasts, then burst once, with stop barring a second one. Since wait is tested again after fly,
 * the last flight step and the burst can share a frame.
 */
#include "ground/bug.h"

#include "ground/clip_pick.h"
#include "platform/core/random.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void BUG::reflect(TypeBuilder<BUG>& t) {
  t.base<Component>();
  t.field("angley", &BUG::angley);
  t.field("start", &BUG::start);
  t.field("stop", &BUG::stop);
  t.field("speed", &BUG::speed);
  t.field("speed2", &BUG::speed2);
  t.field("posx", &BUG::posx);
  t.field("posx2", &BUG::posx2);
  t.field("posz", &BUG::posz);
  t.field("posz2", &BUG::posz2);
  t.field("wait", &BUG::wait);
  t.field("fire", &BUG::fire);
  t.field("boom", &BUG::boom);
  t.field("smoke", &BUG::smoke);
  t.field("bugsound", &BUG::bugsound);
  t.field("Sound", &BUG::Sound);
  t.method("Boom", &BUG::Boom);
}

void BUG::onCreate() {
  Node& root = node();
  wait = random().range(2.75f, 3.0f);
  angley = random().range(-60.0f, 60.0f);
  root.rotateSelf({0.0f, angley, 0.0f});
  posx = random().range(-5.0f, 5.0f);
  posz = random().range(-5.0f, 5.0f);
  if (Node* first = root.child(0)) Sound = first->get<SoundSource>();
}

void BUG::Boom() {
  Node& root = node();
  if (Node* second = root.child(1)) world().destroy(*second);
  if (fire) fire->play();
  if (SoundSource* s = Sound.get()) {
    // The upper end is excluded, so this picks clip 0, 1 or 2; clip 3 is kept for the burst.
    s->clip = clipAt(bugsound, size_t(random().range(0, 3)));
    s->minDistance = 10.0f;
    s->maxDistance = 200.0f;
    s->play();
  }
  // The drift starts from where the flyer stands, so one in a show cell lifts off there.
  const glm::vec3 p = root.position();
  posx2 = p.x;
  posz2 = p.z;
  start = true;
}

void BUG::update() {
  if (!start) return;
  if (wait > 0.0f) fly();
  if (wait <= 0.0f && !stop) burst();
}

void BUG::fly() {
  Node& root = node();
  const float step = dt();
  wait -= step;
  // Spin builds from 0 by 6000 a second, so the climb branch opens after 0.75 s. With at most 3 s
  // of flight, speed2 grows for 2.25 s to about 37, below its limit of 50.
  if (speed > -6000.0f) speed -= 6000.0f * step;
  if (speed < -4500.0f) {
    if (speed2 < 50.0f) speed2 += 16.5f * step;
    posx2 += posx * step;
    posz2 += posz * step;
    root.translateSelf({0.0f, speed2 * step, 0.0f});
    // Only the height from translateSelf is kept; x and z come from the summed drift.
    root.setPosition({posx2, root.position().y, posz2});
  }
  root.rotateSelf({0.0f, speed * step, 0.0f});
}

void BUG::burst() {
  Node& root = node();
  // Read first, because the root is sent below the ground at the end.
  const glm::vec3 at = root.position();
  const glm::quat level(1.0f, 0.0f, 0.0f, 0.0f);
  if (boom)
    if (ParticleEmitter* e = world().instantiate(boom->node(), at, level).get<ParticleEmitter>()) e->play();
  if (smoke)
    if (ParticleEmitter* e = world().instantiate(smoke->node(), at, level).get<ParticleEmitter>()) e->play();
  if (fire) fire->stop();
  if (SoundSource* s = Sound.get()) {
    s->clip = clipAt(bugsound, 3);
    s->play();
  }
  stop = true;
  root.setPosition({0.0f, -1.0f, 0.0f});
}

}  // namespace fw
