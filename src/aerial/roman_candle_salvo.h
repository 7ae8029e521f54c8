#pragma once
// The behaviour shared by the two roman candle launchers, `MultiplyRimSv` (itself the item
// base) and `RimSvBig` (a plain component): both carry the same fields, and these templates run
// on either. The salvo: a fountain at once, then after 5 seconds 31 stars, one per shot,
// cycling over six tubes and over the burst effects, with a random pause after each shot.
#include <glm/glm.hpp>

#include "aerial/emitter_clone.h"
#include "aerial/random_clip.h"
#include "aerial/snarad_rim_sv_big.h"
#include "platform/scene/node.h"
#include "platform/scene/sequence.h"
#include "platform/scene/world.h"
#include "platform/sound/sound_source.h"

namespace fw::roman_candle {

constexpr int kTubes = 6;
constexpr int kStars = 31;

// The mouth of tube i; the candle's origin when scene data lists fewer tubes.
template <class L>
glm::vec3 tube(const L& c, int i) {
  return size_t(i) < c.ShotsPos.size() ? c.ShotsPos[size_t(i)] : glm::vec3(0.0f);
}

template <class L>
void setUp(L& c) {
  if (Node* fuse = c.node().find("Fitil")) c.ShotAudio = fuse->get<SoundSource>();
  c.node().rotateSelf({0.0f, c.random().range(-30.0f, 30.0f), 0.0f});
  c.ShotNew = cloneEmitterUnder(c.world(), c.Shot.get(), c.node());
  if (c.ShotNew) c.ShotNew->node().setLocalPosition(tube(c, c.Step));
}

template <class L>
Sequence zalp(L& c) {
  co_await seconds(c.random().range(5, 6));  // an integer draw from 5 up to 6: always 5
  for (int n = 0; n < kStars; ++n) {
    if (ParticleEmitter* flash = c.ShotNew.get()) flash->play();
    if (ParticleEmitter* tmpl = c.Snarad.get()) {
      Node& star = c.world().instantiateUnder(tmpl->node(), &c.node());
      star.setLocalPosition(tube(c, c.Step));
      if (ParticleEmitter* trail = star.get<ParticleEmitter>()) trail->play();
      if (SnaradRimSvBig* s = star.get<SnaradRimSvBig>()) s->zaradcount = c.ZaradCount;
    }
    c.Step = c.Step + 1 == kTubes ? 0 : c.Step + 1;
    // The flash waits at the tube of the next shot.
    if (ParticleEmitter* flash = c.ShotNew.get()) flash->node().setLocalPosition(tube(c, c.Step));
    c.ZaradCount = c.ZaradCount + 1 >= int(c.Zarads.size()) ? 0 : c.ZaradCount + 1;
    if (SoundSource* s = c.ShotAudio.get()) s->playOneShot(randomClip(c.random(), c.ShotSounds));
    co_await seconds(c.random().range(c.WaitMin, c.WaitMax));
  }
}

template <class L>
void boom(L& c) {
  if (SoundSource* s = c.ShotAudio.get()) {
    s->spatialBlend = 0.75f;
    s->minDistance = 20.0f;
    s->maxDistance = 90.0f;
  }
  if (ParticleEmitter* fountain = c.Fontan.get()) fountain->play();
  if (SoundSource* s = c.ShotAudio.get()) s->playOneShot(c.FontanSound);
  c.startSequence("Zalp", zalp(c));
}

}  // namespace fw::roman_candle
