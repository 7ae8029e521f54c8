/*
 * Registers the caption's text as a field of its component type.
 */
#include "shell/catalog_caption.h"

namespace fw {

void CatalogCaption::reflect(TypeBuilder<CatalogCaption>& t) {
  t.base<Component>();
  t.field("text", &CatalogCaption::text);
}

}  // namespace fw
