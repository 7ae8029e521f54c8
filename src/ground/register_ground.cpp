/*
 * Gathers the ground components in one place and adds them to the registry passed in, so the
 * caller needs just one call and none of the component headers.
 */
#include "ground/register_ground.h"

#include "ground/bengal.h"
#include "ground/black_death.h"
#include "ground/black_death_n.h"
#include "ground/black_m.h"
#include "ground/bug.h"
#include "ground/confeti.h"
#include "ground/dynamit.h"
#include "ground/fuse_firecrackers.h"
#include "ground/korsar.h"
#include "ground/korsar_firecrackers.h"
#include "ground/lenta.h"
#include "ground/light_korsar.h"
#include "ground/rand_angle.h"
#include "ground/smoke.h"
#include "ground/zhmyh.h"
#include "ground/zhmyh_n.h"

namespace fw {

// A new ground component needs its include above and a line here. FuseFirecrackers goes in ahead
// of ZhmyhN, whose reflect names it as its base.
void registerGroundTypes(TypeRegistry& registry) {
  registry.add<FuseFirecrackers>();
  registry.add<KorsarFirecrackers>();
  registry.add<BlackDeathN>();
  registry.add<ZhmyhN>();
  registry.add<LightKorsar>();
  registry.add<korsar>();
  registry.add<BlackDeath>();
  registry.add<Zhmyh>();
  registry.add<DYNAMIT>();
  registry.add<BlackM>();
  registry.add<Lenta>();
  registry.add<BENGAL>();
  registry.add<Confeti>();
  registry.add<SMOKE>();
  registry.add<BUG>();
  registry.add<RAND_ANGLE>();
}

}  // namespace fw
