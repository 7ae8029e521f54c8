/*
 * Flies a star and bursts it with the effects and sounds of the candle that fired it. The two
 * launcher classes are read through Charges, a small view with the same pointers for either, so
 * Boom needs no knowledge of which one it has. The launcher and its sound source are looked up in
 * start, update runs the flight and calls Boom once, and zaradcount is set from outside by the
 * salvo, not drawn here.
 */
#include "aerial/snarad_rim_sv_big.h"

#include "aerial/emitter_clone.h"
#include "aerial/multiply_rim_sv.h"
#include "aerial/random_clip.h"
#include "aerial/rim_sv_big.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

namespace {

// What a star reads of its launcher, whichever of the two candle classes it is.
struct Charges {
  // The pointers refer to the launcher's own members and own nothing, so a Charges must not
  // outlive its launcher. Boom builds a new one for that moment instead of storing it.
  const std::vector<Ref<ParticleEmitter>>* Zarads = nullptr;
  const std::vector<SoundClipPtr>* ZaradSound = nullptr;
  const std::vector<SoundClipPtr>* TreskSound = nullptr;
  SoundSource* ZaradAudio = nullptr;
};

template <class L>
Charges chargesOf(const L& c) {
  return {&c.Zarads, &c.ZaradSound, &c.TreskSound, c.ZaradAudio.get()};
}

// A Component pointer matches this overload and the template equally well, and the non-template
// wins. A null launcher fails both casts and gives a Charges with all pointers null.
Charges chargesOf(Component* launcher) {
  if (auto* m = dynamic_cast<::fw::MultiplyRimSv*>(launcher)) return chargesOf(*m);
  if (auto* r = dynamic_cast<RimSvBig*>(launcher)) return chargesOf(*r);
  return {};
}

}  // namespace

void SnaradRimSvBig::reflect(TypeBuilder<SnaradRimSvBig>& t) {
  t.base<Component>();
  t.field("smoke", &SnaradRimSvBig::smoke);
  t.field("ZaradAudio", &SnaradRimSvBig::ZaradAudio);
  t.field("AngleMin", &SnaradRimSvBig::AngleMin);
  t.field("AngleMax", &SnaradRimSvBig::AngleMax);
  t.field("SpeedMin", &SnaradRimSvBig::SpeedMin);
  t.field("SpeedMax", &SnaradRimSvBig::SpeedMax);
  t.field("Decel", &SnaradRimSvBig::Decel);
  t.field("Speed", &SnaradRimSvBig::Speed);
  t.field("AngleX", &SnaradRimSvBig::AngleX);
  t.field("AngleZ", &SnaradRimSvBig::AngleZ);
  t.field("LifeTimeMin", &SnaradRimSvBig::LifeTimeMin);
  t.field("LifeTimeMax", &SnaradRimSvBig::LifeTimeMax);
  t.field("LifeTime", &SnaradRimSvBig::LifeTime);
  t.field("boom", &SnaradRimSvBig::boom);
  t.field("zaradcount", &SnaradRimSvBig::zaradcount);
  t.field("MultiplyRimSv", &SnaradRimSvBig::MultiplyRimSv);
}

void SnaradRimSvBig::start() {
  AngleX = random().range(AngleMin, AngleMax);
  AngleZ = random().range(AngleMin, AngleMax);
  Speed = random().range(SpeedMin, SpeedMax);
  LifeTime = random().range(LifeTimeMin, LifeTimeMax);
  if (Node* parent = node().parent()) {
    // The fw qualifier is needed because the member MultiplyRimSv hides the class name here. Only
    // the direct parent is searched, so a star placed deeper finds no launcher.
    Component* launcher = parent->get<::fw::MultiplyRimSv>();
    if (!launcher) launcher = parent->get<RimSvBig>();
    MultiplyRimSv = launcher;
  }
  ZaradAudio = chargesOf(MultiplyRimSv.get()).ZaradAudio;
}

void SnaradRimSvBig::update() {
  if (LifeTime > 0.0f) {
    const float frame = dt();
    LifeTime -= frame;
    Speed -= Decel * frame;
    node().translateSelf({0.0f, Speed * frame, 0.0f});
    node().rotateSelf({AngleX * frame, 0.0f, AngleZ * frame});
  }
  // Comes after the move, so a star whose LifeTime falls from 0.01 to -0.01 moves once more and
  // bursts in that same update.
  if (LifeTime <= 0.0f && !boom) {
    Boom();
    boom = true;
  }
}

void SnaradRimSvBig::Boom() {
  const Charges launcher = chargesOf(MultiplyRimSv.get());
  Node* parent = node().parent();
  const glm::vec3 at = node().position();
  ParticleEmitter* burst = nullptr;
  // Zarads is null when no launcher was found, so it is tested before the index is compared with
  // its size.
  if (launcher.Zarads && zaradcount >= 0 && size_t(zaradcount) < launcher.Zarads->size())
    burst = cloneEmitterAt(world(), (*launcher.Zarads)[size_t(zaradcount)].get(), at, kNoRotation, parent);
  if (burst) burst->play();
  if (ParticleEmitter* puff = cloneEmitterAt(world(), smoke.get(), at, kNoRotation, parent)) puff->play();
  // A burst can exist only if a launcher filled Charges, which sets both sound list pointers as
  // well; that is why they are dereferenced without their own test.
  if (SoundSource* audio = ZaradAudio.get(); audio && burst) {
    const std::string& tag = burst->node().tag();
    if (tag == "Untagged")
      audio->playOneShot(randomClip(random(), *launcher.ZaradSound));
    else if (tag == "Tresk")
      audio->playOneShot(randomClip(random(), *launcher.TreskSound));
  }
  if (ParticleEmitter* trail = get<ParticleEmitter>()) trail->stop();
}

}  // namespace fw
