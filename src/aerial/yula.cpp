/*
 * Runs a ground spinner from ignition to its burst on a single clock, wait, which starts counting
 * after Boom. Until FTime the speed rises, after that it fades, and once BTime has passed burst
 * runs once and sets stop2. Before that, drift turns the body and moves the whole node by an
 * offset that builds up from the placed position. Fire runs beside this as a short sequence that
 * adds the second flame.
 */
#include "aerial/yula.h"

#include <algorithm>

#include "aerial/emitter_clone.h"
#include "aerial/random_clip.h"
#include "ignition/fitil.h"
#include "platform/core/euler.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

namespace {
constexpr float kGroundHeight = 0.012f;
}  // namespace

void YULA::reflect(TypeBuilder<YULA>& t) {
  t.base<Component>();
  t.field("start", &YULA::start_);
  t.field("stop2", &YULA::stop2);
  t.field("speed", &YULA::speed);
  t.field("Forward", &YULA::Forward);
  t.field("Fade", &YULA::Fade);
  t.field("MaxSpeed", &YULA::MaxSpeed);
  t.field("TranslateSpeed", &YULA::TranslateSpeed);
  t.field("FTime", &YULA::FTime);
  t.field("BTime", &YULA::BTime);
  t.field("posx", &YULA::posx);
  t.field("posx2", &YULA::posx2);
  t.field("posx3", &YULA::posx3);
  t.field("posz", &YULA::posz);
  t.field("posz2", &YULA::posz2);
  t.field("posz3", &YULA::posz3);
  t.field("wait", &YULA::wait);
  t.field("lerp", &YULA::lerp);
  t.field("fire", &YULA::fire);
  t.field("fire2", &YULA::fire2);
  t.field("boom", &YULA::boom);
  t.field("boomTresk", &YULA::boomTresk);
  t.field("sled", &YULA::sled);
  t.field("sound", &YULA::sound);
  t.field("BoomSound", &YULA::BoomSound);
  t.field("Fitil", &YULA::Fitil);
  t.field("Object", &YULA::Object);
  t.field("Sound", &YULA::Sound);
  t.method("Boom", &YULA::Boom);
}

void YULA::start() {
  Object = node().find("Object");
  // Saved before any movement, because drift sets positions as this point plus an offset.
  placed_ = node().position();
  node().rotateSelf({0.0f, float(random().range(-45, 45)), 0.0f});
  // These two rates fix the direction of the wander for the whole run; speed only scales them.
  posx = random().range(-0.5f, 0.5f);
  posz = random().range(-0.5f, 0.5f);
  if (Node* fuse = node().find("Fitil")) {
    Fitil = fuse->get<fitil>();
    Sound = fuse->get<SoundSource>();
  }
}

void YULA::Boom() {
  if (ParticleEmitter* f = fire.get()) f->play();
  startSequence("Fire", Fire());
  if (SoundSource* s = Sound.get()) {
    s->maxDistance = 300.0f;
    s->playOneShot(randomClip(random(), sound));
  }
  start_ = true;
}

Sequence YULA::Fire() {
  co_await seconds(0.25);
  if (ParticleEmitter* f = fire2.get()) f->play();
  if (Node* shadow = node().find("Shadow")) world().destroy(*shadow);
}

void YULA::update() {
  if (!start_) return;
  const float frame = dt();
  wait += frame;
  if (wait < FTime) {
    // The last step can carry speed slightly above MaxSpeed, which is why drift clamps its ratio.
    if (speed < MaxSpeed) speed += Forward * frame;
  } else if (speed > 0.0f) {
    speed -= Fade * frame;
  }
  if (wait > BTime) {
    if (!stop2) burst();
  } else if (!stop2) {
    drift(frame);
  }
}

void YULA::drift(float frame) {
  if (speed > TranslateSpeed) {
    // With TranslateSpeed 200, MaxSpeed 600 and speed 500 the ratio is 0.75, so a posx of 0.4
    // drifts at 0.3 units per second. Equal limits would divide by zero and give 0 instead.
    lerp = TranslateSpeed == MaxSpeed ? 0.0f
                                      : std::clamp((speed - TranslateSpeed) / (MaxSpeed - TranslateSpeed), 0.0f, 1.0f);
    posx3 = posx * lerp;
    posz3 = posz * lerp;
    posx2 += posx3 * frame;
    posz2 += posz3 * frame;
    // The wander starts from where the spinner was placed (its cell in show mode).
    node().setPosition({placed_.x + posx2, kGroundHeight, placed_.z + posz2});
  }
  // Only the child body spins; turning the root would also turn its other children.
  if (Node* body = Object.get()) body->rotateSelf({0.0f, speed * frame, 0.0f});
}

void YULA::burst() {
  if (ParticleEmitter* f = fire.get()) f->stop();
  if (ParticleEmitter* f = fire2.get()) f->stop();
  if (SoundSource* s = Sound.get()) s->playOneShot(randomClip(random(), BoomSound));
  // Read before the node is parked at the end, since the mark and both effects are placed from it.
  const glm::vec3 at = node().position();
  if (Node* mark = sled.get()) {
    const float spin = float(random().range(0, 360));
    // The 90 degree pitch lays the mark flat, and the height of 0.001 keeps it just above zero.
    world().instantiate(*mark, {at.x, 0.001f, at.z}, eulerToQuat({90.0f, spin, 0.0f}));
  }
  // Both effects are cloned without a parent, so parking the spinner below doesn't take them
  // along.
  if (ParticleEmitter* b = cloneEmitterAt(world(), boom.get(), {at.x, 0.25f, at.z}, kNoRotation, nullptr)) b->play();
  if (ParticleEmitter* b = cloneEmitterAt(world(), boomTresk.get(), at, kNoRotation, nullptr)) b->play();
  node().setPosition({0.0f, -5.0f, 0.0f});
  stop2 = true;
}

}  // namespace fw
