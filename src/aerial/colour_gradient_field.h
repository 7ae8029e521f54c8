#pragma once
// Colour gradients as component fields, written in scene data like the gradients of particle
// configurations: {"color": [[t, colour], ...], "alpha": [[t, a], ...]}.
#include "platform/particles/particle_curves.h"
#include "platform/scene/field_traits.h"

namespace fw {

template <>
struct FieldTraits<ColorGradient> {
  static void read(ColorGradient& v, const nlohmann::json& j, RefResolver&);
  static nlohmann::json write(const ColorGradient& v);
};

}  // namespace fw
