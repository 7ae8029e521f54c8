/*
 * Registers the light's colour, intensity, range and render mode as named fields beside those of
 * Component.
 */
#include "platform/graphics/point_light.h"

namespace fw {

void PointLight::reflect(TypeBuilder<PointLight>& t) {
  t.base<Component>();
  t.field("color", &PointLight::color);
  t.field("intensity", &PointLight::intensity);
  t.field("range", &PointLight::range);
  t.field("renderMode", &PointLight::renderMode);
}

}  // namespace fw
