/*
 * Hands the constructor's component types to the registry the caller passes in, one add per type.
 * A component of this screen that has no line here is not registered by this call.
 */
#include "constructor/register_constructor.h"

#include "constructor/create.h"
#include "constructor/create_mrt.h"
#include "constructor/crt_mrt_snarad.h"
#include "constructor/effect_button.h"
#include "constructor/plate_list.h"
#include "constructor/time_button.h"
#include "constructor/zarad_button.h"
#include "constructor/zarad_button1.h"
#include "constructor/zarad_copy.h"
#include "constructor/zarad_save.h"

namespace fw {

void registerConstructorTypes(TypeRegistry& r) {
  r.add<Create>();
  r.add<ZaradSave>();
  r.add<PlateList>();
  r.add<ZaradButton>();
  r.add<ZaradButton1>();
  r.add<ZaradCopy>();
  r.add<EffectButton>();
  r.add<TimeButton>();
  r.add<CreateMrt>();
  r.add<CrtMrtSnarad>();
}

}  // namespace fw
