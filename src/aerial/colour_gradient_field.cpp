#include "aerial/colour_gradient_field.h"

#include <string>

#include "platform/particles/particle_json.h"

namespace fw {

namespace {
// The particle reader knows the gradient forms; a field's gradient is read as the colour over
// lifetime of an otherwise empty configuration, so both stay one format.
constexpr const char* kHost = "colorOverLifetime";
}  // namespace

void FieldTraits<ColorGradient>::read(ColorGradient& v, const nlohmann::json& j, RefResolver&) {
  ParticleConfig c;
  std::string error;
  if (!parseParticleConfig(nlohmann::json{{kHost, {{"color", j}}}}, c, &error)) {
    const std::string prefix = std::string(kHost) + ".color";
    if (error.rfind(prefix, 0) == 0) error = "gradient" + error.substr(prefix.size());
    throw DataError(error);
  }
  v = c.colorOverLifetime.color;
}

nlohmann::json FieldTraits<ColorGradient>::write(const ColorGradient& v) {
  ParticleConfig c;
  c.colorOverLifetime.color = v;
  return particleConfigToJson(c)[kHost]["color"];
}

}  // namespace fw
