/*
 * Connects the candle's fields to the shared roman candle functions. The class holds the state and
 * hands itself over, first to setUp at the start and then to boom when it is set off; the firing
 * logic is not repeated here.
 */
#include "aerial/multiply_rim_sv.h"

#include "aerial/roman_candle_salvo.h"

namespace fw {

void MultiplyRimSv::reflect(TypeBuilder<MultiplyRimSv>& t) {
  // The item's own fields come in through this base, so only those of the candle are listed below.
  t.base<Pyrotechnics>();
  t.field("ShotsPos", &MultiplyRimSv::ShotsPos);
  t.field("WaitMin", &MultiplyRimSv::WaitMin);
  t.field("WaitMax", &MultiplyRimSv::WaitMax);
  t.field("Shot", &MultiplyRimSv::Shot);
  t.field("ShotNew", &MultiplyRimSv::ShotNew);
  t.field("Snarad", &MultiplyRimSv::Snarad);
  t.field("Zarads", &MultiplyRimSv::Zarads);
  t.field("Fontan", &MultiplyRimSv::Fontan);
  t.field("ShotSounds", &MultiplyRimSv::ShotSounds);
  t.field("ZaradSound", &MultiplyRimSv::ZaradSound);
  t.field("TreskSound", &MultiplyRimSv::TreskSound);
  t.field("FontanSound", &MultiplyRimSv::FontanSound);
  t.field("Step", &MultiplyRimSv::Step);
  t.field("ZaradCount", &MultiplyRimSv::ZaradCount);
  t.field("ShotAudio", &MultiplyRimSv::ShotAudio);
  t.field("ZaradAudio", &MultiplyRimSv::ZaradAudio);
  t.method("Boom", &MultiplyRimSv::Boom);
}

void MultiplyRimSv::start() { roman_candle::setUp(*this); }

void MultiplyRimSv::Boom() { roman_candle::boom(*this); }

}  // namespace fw
