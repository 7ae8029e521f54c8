/*
 * Flies a battery's shell and turns it into a burst, a smoke puff and a report. In start it copies
 * the battery's current snaradcount, which later selects the entry of Zaradi to burst into, and
 * draws its speed and flight time. Each update then moves it until LifeTime runs out, and Boom
 * runs once. Grad changes the meaning of AngleX and AngleZ: constant turn rates without it,
 * current swing rate and swing strength with it.
 */
#include "aerial/snarad.h"

#include "aerial/bs.h"
#include "aerial/emitter_clone.h"
#include "aerial/ping_pong.h"
#include "aerial/random_clip.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "shell/pyrotechnics.h"

namespace fw {

void snarad::reflect(TypeBuilder<snarad>& t) {
  t.base<Component>();
  t.field("Grad", &snarad::Grad);
  t.field("smoke", &snarad::smoke);
  t.field("ZaradAudio", &snarad::ZaradAudio);
  t.field("AngleMin", &snarad::AngleMin);
  t.field("AngleMax", &snarad::AngleMax);
  t.field("SpeedMin", &snarad::SpeedMin);
  t.field("SpeedMax", &snarad::SpeedMax);
  t.field("Decel", &snarad::Decel);
  t.field("Speed", &snarad::Speed);
  t.field("AngleX", &snarad::AngleX);
  t.field("AngleZ", &snarad::AngleZ);
  t.field("LifeTimeMin", &snarad::LifeTimeMin);
  t.field("LifeTimeMax", &snarad::LifeTimeMax);
  t.field("waitDestr", &snarad::waitDestr);
  t.field("LifeTime", &snarad::LifeTime);
  t.field("boom", &snarad::boom);
  t.field("zaradcount", &snarad::zaradcount);
  t.field("LifeTimeMinus", &snarad::LifeTimeMinus);
  t.field("Pyrotechnics", &snarad::Pyrotechnics);
  t.field("BS", &snarad::BS);
  t.field("LastSnarad", &snarad::LastSnarad);
}

void snarad::start() {
  Pyrotechnics = node().getInParent<::fw::Pyrotechnics>();
  BS = node().getInParent<bs>();
  // The index is taken once, so later changes to the battery's counter don't alter this shell.
  // Without a battery the field keeps its own value.
  if (BS) zaradcount = BS->snaradcount;
  Speed = random().range(SpeedMin, SpeedMax);
  LifeTime = random().range(LifeTimeMin, LifeTimeMax);
  if (BS) ZaradAudio = BS->ZaradAudio;
  // In this mode LifeTimeMinus shortens the flight by list position: with 0.1, a draw of 2.0 and
  // zaradcount 3, LifeTime becomes 1.7. A result of zero or less bursts on the first update
  // without any movement.
  if (!Grad) {
    AngleX = random().range(AngleMin, AngleMax);
    AngleZ = random().range(AngleMin, AngleMax);
    // Shells later in the burst list burst earlier.
    if (LifeTimeMinus != 0.0f) LifeTime -= LifeTimeMinus * float(zaradcount);
    // The delay counts from start, not from the burst, so waitDestr has to be longer than the
    // flight for the burst to happen.
    world().destroyAfter(node(), waitDestr);
  } else {
    const float x = random().range(AngleMin, AngleMax);
    const float z = random().range(AngleMin, AngleMax);
    node().rotateSelf({x, 0.0f, z});  // a one-time tilt away from the tube axis
    AngleZ = random().range(800.0f, 1000.0f);
  }
}

void snarad::update() {
  if (LifeTime > 0.0f) {
    const float frame = dt();
    LifeTime -= frame;
    Speed -= Decel * frame;
    node().translateSelf({0.0f, Speed * frame, 0.0f});
    if (Grad) {
      // The bracket swings between 0.1 and -0.1, so an AngleZ of 900 gives a turn rate between 90
      // and -90 degrees per second, applied to both axes below.
      AngleX = AngleZ * (0.1f - pingPong(time(), 0.2f));
      node().rotateSelf({AngleX * frame, 0.0f, AngleX * frame});
    } else {
      node().rotateSelf({AngleX * frame, 0.0f, AngleZ * frame});
    }
  }
  // Tested after the move and not as an else, so the shell bursts in the same update that uses up
  // its time.
  if (LifeTime <= 0.0f && !boom) {
    Boom();
    boom = true;
  }
}

void snarad::Boom() {
  bs* battery = BS.get();
  Node* parent = node().parent();
  const glm::vec3 at = node().position();
  ParticleEmitter* burst = nullptr;
  if (battery && zaradcount >= 0 && size_t(zaradcount) < battery->Zaradi.size())
    burst = cloneEmitterAt(world(), battery->Zaradi[size_t(zaradcount)].get(), at, kNoRotation, parent);
  if (burst) burst->play();
  if (ParticleEmitter* puff = cloneEmitterAt(world(), smoke.get(), at, kNoRotation, parent)) puff->play();
  if (ParticleEmitter* trail = get<ParticleEmitter>()) trail->stop();

  SoundSource* audio = ZaradAudio.get();
  // The burst's tag picks the sound list, so a missing burst means no report, though the smoke has
  // already been started. A tag not named below is silent too.
  if (burst && battery && audio) {
    const std::string& tag = burst->node().tag();
    if (tag == "Untagged") {
      audio->playOneShot(randomClip(random(), battery->ZaradSound));
    } else if (tag == "Tresk") {
      audio->playOneShot(randomClip(random(), battery->TreskSound));
    } else if (tag == "Shell") {
      audio->playOneShot(randomClip(random(), battery->ZaradSound));
      battery->ShellSound();
    }
  }
  // The battery's last shell clears its show cell once its smoke has had its time.
  if (::fw::Pyrotechnics* item = Pyrotechnics.get(); item && item->ShowMode && LastSnarad)
    item->ShowDeleteWait(smoke ? smoke->config.main.duration : 0.0f);
}

}  // namespace fw
