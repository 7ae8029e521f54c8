#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/scene/field_traits.h"

namespace fw {

// Surface look of a mesh. Shared between renderers until one asks for its own instance.
struct Material {
  std::string name;
  std::string texture;  // generated texture name or a .png under data/
  glm::vec4 tint{1.0f};
  glm::vec2 tiling{1.0f, 1.0f};
  glm::vec2 offset{0.0f, 0.0f};
  glm::vec3 emission{0.0f};
  bool unlit = false;

  // {"texture": "paper_red", "tint": [r,g,b,a], "tiling": [x,y], "offset": [x,y],
  //  "emission": [r,g,b], "unlit": false}; throws DataError naming the bad key.
  static Material fromJson(const nlohmann::json& j);
};

using MaterialPtr = std::shared_ptr<const Material>;

// A material field is a material asset name or an inline material object.
template <>
struct FieldTraits<MaterialPtr> {
  static void read(MaterialPtr& v, const nlohmann::json& j, RefResolver& r);
  static nlohmann::json write(const MaterialPtr& v) { return v ? nlohmann::json(v->name) : nlohmann::json(); }
};

}  // namespace fw
