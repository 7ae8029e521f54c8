/*
 * Spins a firecracker up, lets it drift, slows it and sets off the bang, all timed by wait, the
 * seconds since Boom. Boom starts the run and bang ends it, with start as the switch that update
 * tests. The signed speed drives everything visible: the turn, the lean and the height all come
 * from it.
 */
#include "ground/black_m.h"

#include "ground/clip_pick.h"
#include "ground/ground_mark.h"
#include "platform/core/random.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void BlackM::reflect(TypeBuilder<BlackM>& t) {
  t.base<Pyrotechnics>();
  t.field("fire", &BlackM::fire);
  t.field("boom", &BlackM::boom);
  t.field("sled", &BlackM::sled);
  t.field("sound", &BlackM::sound);
  t.field("Sound", &BlackM::Sound);
  t.field("start", &BlackM::start);
  t.field("stop2", &BlackM::stop2);
  t.field("speed", &BlackM::speed);
  t.field("posx", &BlackM::posx);
  t.field("posx2", &BlackM::posx2);
  t.field("posz", &BlackM::posz);
  t.field("posz2", &BlackM::posz2);
  t.field("wait", &BlackM::wait);
  t.method("Boom", &BlackM::Boom);
}

void BlackM::onCreate() {
  Node& root = node();
  root.rotateSelf({0.0f, random().range(45.0f, 135.0f), -10.0f});
  if (Node* first = root.child(0)) Sound = first->get<SoundSource>();
  // Drift speed, units per second: slow enough that the bang stays in the zoomed-out view.
  posx = random().range(-0.6f, 0.6f);
  posz = random().range(-0.6f, 0.6f);
}

void BlackM::Boom() {
  Node& root = node();
  // The lookup is by position, so the order of the child nodes matters: the first holds the sound
  // source, the second is removed at ignition.
  if (Node* second = root.child(1)) world().destroy(*second);
  if (fire) fire->play();
  if (SoundSource* s = Sound.get()) {
    // The upper bound is left out for whole numbers, so this picks clip 0 or 1; clip 2 is kept for
    // the bang.
    s->clip = clipAt(sound, size_t(random().range(0, 2)));
    s->volume = 1.0f;
    s->maxDistance = 300.0f;
    s->play();
  }
  // The drift starts from where the firecracker stands, so one in a show cell stays there.
  const glm::vec3 p = root.position();
  posx2 = p.x;
  posz2 = p.z;
  start = true;
}

void BlackM::update() {
  if (!start) return;
  Node& root = node();
  const float step = dt();
  wait += step;
  if (wait < 2.0f) {
    // Speed is negative and reaches about -6000 degrees per second after one second.
    if (speed > -6000.0f) speed -= 6000.0f * step;
    // Drift begins after about 0.75 s and ends at 2 s, so at 0.6 units per second it covers at
    // most about 0.75 units on each axis. The height is 0.15 at full speed.
    if (speed < -4500.0f) {
      posx2 += posx * step;
      posz2 += posz * step;
      root.setPosition({posx2, speed / -40000.0f, posz2});
    }
  }
  if (wait > 2.0f) {
    // Slowing from -6000 to -2000 takes about 1.33 s, so the fire stops near 3.3 s, shortly before
    // the bang. The stop2 flag makes that happen once.
    if (speed < -2000.0f) {
      speed += 3000.0f * step;
    } else if (!stop2) {
      if (fire) fire->stop();
      stop2 = true;
    }
  }
  root.rotateSelf({0.0f, speed * step, 0.0f});
  // The turn is applied first, and its new yaw is read back here while the other two angles are
  // set outright. At -6000 the lean is about -45 degrees.
  root.setEulerAngles({speed / 133.0f, root.eulerAngles().y, -10.0f});
  if (wait >= 3.7f) bang();
}

void BlackM::bang() {
  Node& root = node();
  if (fire) fire->stop();
  if (SoundSource* s = Sound.get()) {
    s->clip = clipAt(sound, 2);
    s->play();
  }
  // The position is read before the body is moved away below, because the mark and the blast
  // belong where it drifted to.
  const glm::vec3 p = root.position();
  if (sled) layGroundMark(world(), *sled, {p.x, 0.001f, p.z});
  if (boom) {
    Node& blast = world().instantiate(boom->node(), {p.x, 0.25f, p.z}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (ParticleEmitter* e = blast.get<ParticleEmitter>()) e->play();
  }
  root.setPosition({0.0f, -5.0f, 0.0f});
  // With start cleared, update returns at once, so the bang cannot repeat.
  start = false;
}

}  // namespace fw
