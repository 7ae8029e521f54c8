/*
 * Passes itself to the shared roman candle functions, setUp at the start and boom on Boom, and
 * supplies the fields they work on. It registers the same candle field names as MultiplyRimSv.
 */
#include "aerial/rim_sv_big.h"

#include "aerial/roman_candle_salvo.h"

namespace fw {

void RimSvBig::reflect(TypeBuilder<RimSvBig>& t) {
  // Unlike MultiplyRimSv this is a plain component, so no item fields are registered with it.
  t.base<Component>();
  t.field("ShotsPos", &RimSvBig::ShotsPos);
  t.field("WaitMin", &RimSvBig::WaitMin);
  t.field("WaitMax", &RimSvBig::WaitMax);
  t.field("Shot", &RimSvBig::Shot);
  t.field("ShotNew", &RimSvBig::ShotNew);
  t.field("Snarad", &RimSvBig::Snarad);
  t.field("Zarads", &RimSvBig::Zarads);
  t.field("Fontan", &RimSvBig::Fontan);
  t.field("ShotSounds", &RimSvBig::ShotSounds);
  t.field("ZaradSound", &RimSvBig::ZaradSound);
  t.field("TreskSound", &RimSvBig::TreskSound);
  t.field("FontanSound", &RimSvBig::FontanSound);
  t.field("Step", &RimSvBig::Step);
  t.field("ZaradCount", &RimSvBig::ZaradCount);
  t.field("ShotAudio", &RimSvBig::ShotAudio);
  t.field("ZaradAudio", &RimSvBig::ZaradAudio);
  t.method("Boom", &RimSvBig::Boom);
}

void RimSvBig::start() { roman_candle::setUp(*this); }

void RimSvBig::Boom() { roman_candle::boom(*this); }

}  // namespace fw
