/*
 * Flies a wobbling shell for a set time, then bursts it once through Boom. The launch tilt, speed,
 * flight time and swing strength are drawn in start, and update spends LifeTime while it slows and
 * swings the shell. The battery supplies the burst effect and the report clips, while the sound
 * source is found by name among the parent's children.
 */
#include "aerial/snarad_grad.h"

#include "aerial/bs.h"
#include "aerial/emitter_clone.h"
#include "aerial/ping_pong.h"
#include "aerial/random_clip.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

namespace {
// Speed isn't held at zero: a shell starting at 20 stops after 2 seconds and then moves backwards
// along its own axis.
constexpr float kDecel = 10.0f;
}  // namespace

void SnaradGrad::reflect(TypeBuilder<SnaradGrad>& t) {
  t.base<Component>();
  t.field("smoke", &SnaradGrad::smoke);
  t.field("ZaradAudio", &SnaradGrad::ZaradAudio);
  t.field("AngleMin", &SnaradGrad::AngleMin);
  t.field("AngleMax", &SnaradGrad::AngleMax);
  t.field("SpeedMin", &SnaradGrad::SpeedMin);
  t.field("SpeedMax", &SnaradGrad::SpeedMax);
  t.field("Speed", &SnaradGrad::Speed);
  t.field("Angle", &SnaradGrad::Angle);
  t.field("Angle2", &SnaradGrad::Angle2);
  t.field("LifeTimeMin", &SnaradGrad::LifeTimeMin);
  t.field("LifeTimeMax", &SnaradGrad::LifeTimeMax);
  t.field("LifeTime", &SnaradGrad::LifeTime);
  t.field("boom", &SnaradGrad::boom);
  t.field("zaradcount", &SnaradGrad::zaradcount);
}

void SnaradGrad::start() {
  if (bs* battery = node().getInParent<bs>()) zaradcount = battery->snaradcount;
  Speed = random().range(SpeedMin, SpeedMax);
  LifeTime = random().range(LifeTimeMin, LifeTimeMax);
  const float x = random().range(AngleMin, AngleMax);
  const float z = random().range(AngleMin, AngleMax);
  // AngleMin and AngleMax limit only this single tilt; the swing in update gets its strength from
  // Angle2.
  node().rotateSelf({x, 0.0f, z});
  Angle2 = random().range(800.0f, 1000.0f);
  if (Node* parent = node().parent())
    if (Node* audio = parent->find("ZaradAudio")) ZaradAudio = audio->get<SoundSource>();
}

void SnaradGrad::update() {
  if (LifeTime > 0.0f) {
    const float frame = dt();
    LifeTime -= frame;
    Speed -= kDecel * frame;
    node().translateSelf({0.0f, Speed * frame, 0.0f});
    // Angle2 is ten times the peak rate: 1000 swings between 100 and -100 degrees per second.
    Angle = Angle2 * (0.1f - pingPong(time(), 0.2f));
    node().rotateSelf({Angle * frame, 0.0f, Angle * frame});
  }
  if (LifeTime <= 0.0f && !boom) {
    Boom();
    boom = true;
  }
}

void SnaradGrad::Boom() {
  bs* battery = node().getInParent<bs>();
  Node* parent = node().parent();
  const glm::vec3 at = node().position();
  // Without a battery or with an index outside Zaradi there is no burst effect, but the smoke
  // below is still tried.
  if (battery && zaradcount >= 0 && size_t(zaradcount) < battery->Zaradi.size())
    if (ParticleEmitter* burst =
            cloneEmitterAt(world(), battery->Zaradi[size_t(zaradcount)].get(), at, kNoRotation, parent))
      burst->play();
  if (ParticleEmitter* puff = cloneEmitterAt(world(), smoke.get(), at, kNoRotation, parent)) puff->play();
  if (ParticleEmitter* trail = get<ParticleEmitter>()) trail->stop();
  // The report depends on the source and the battery, not on whether a burst was made.
  if (SoundSource* audio = ZaradAudio.get(); audio && battery)
    audio->playOneShot(randomClip(random(), battery->ZaradSound));
}

}  // namespace fw
