/*
 * Reads materials from JSON, either as a named asset fetched through the resolver or as an object
 * written in place. Errors surface as DataError.
 */
#include "platform/graphics/material.h"

namespace fw {

// Keys that are left out keep their defaults, so an empty object gives a plain white material.
Material Material::fromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw DataError("expected a material object");
  Material m;
  for (auto& [key, value] : j.items()) {
    try {
      if (key == "name")
        FieldTraits<std::string>::read(m.name, value, plainValues());
      else if (key == "texture")
        FieldTraits<std::string>::read(m.texture, value, plainValues());
      else if (key == "tint")
        FieldTraits<glm::vec4>::read(m.tint, value, plainValues());
      else if (key == "tiling")
        FieldTraits<glm::vec2>::read(m.tiling, value, plainValues());
      else if (key == "offset")
        FieldTraits<glm::vec2>::read(m.offset, value, plainValues());
      else if (key == "emission")
        FieldTraits<glm::vec3>::read(m.emission, value, plainValues());
      else if (key == "unlit")
        FieldTraits<bool>::read(m.unlit, value, plainValues());
      else
        throw DataError("unknown material key");
    } catch (const DataError& e) {
      // The unknown-key error is thrown inside the try as well, so it also gets its key in front:
      // "colour: unknown material key".
      throw DataError(key + ": " + e.what());
    }
  }
  return m;
}

void FieldTraits<MaterialPtr>::read(MaterialPtr& v, const nlohmann::json& j, RefResolver& r) {
  if (j.is_string()) {
    v = std::static_pointer_cast<const Material>(r.resolveAsset("material", j.get<std::string>()));
  } else {
    // Each inline object makes a material of its own, even when two are written alike.
    v = std::make_shared<const Material>(Material::fromJson(j));
  }
}

}  // namespace fw
