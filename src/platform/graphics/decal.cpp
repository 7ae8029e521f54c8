/*
 * Registers a ground mark's texture, tint and size as named fields.
 */
#include "platform/graphics/decal.h"

namespace fw {

void Decal::reflect(TypeBuilder<Decal>& t) {
  t.base<Component>();
  t.field("texture", &Decal::texture);
  t.field("tint", &Decal::tint);
  t.field("size", &Decal::size);
}

}  // namespace fw
