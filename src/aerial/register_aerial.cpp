/*
 * Adds the component classes of the aerial effects to the type registry, one call for each class.
 * A new one needs both its include and its line here.
 */
#include "aerial/register_aerial.h"

#include "aerial/bs.h"
#include "aerial/flash.h"
#include "aerial/multiply_rim_sv.h"
#include "aerial/nlo.h"
#include "aerial/rim_sv_big.h"
#include "aerial/rk7.h"
#include "aerial/rocket.h"
#include "aerial/rocket_l.h"
#include "aerial/snarad.h"
#include "aerial/snarad_grad.h"
#include "aerial/snarad_rim_sv_big.h"
#include "aerial/yula.h"
#include "platform/scene/type_info.h"

namespace fw {

void registerAerialTypes(TypeRegistry& r) {
  r.add<snarad>();
  r.add<SnaradGrad>();
  r.add<bs>();
  r.add<rocket>();
  // The third letter of this name is a Cyrillic character, so typing it in Latin letters names a
  // different class.
  r.add<RoсketL>();
  r.add<RK7>();
  r.add<MultiplyRimSv>();
  r.add<RimSvBig>();
  r.add<SnaradRimSvBig>();
  r.add<YULA>();
  r.add<NLO>();
  r.add<Flash>();
}

}  // namespace fw
