#pragma once
#include <string>

#include "constructor/charge_table.h"

namespace fw {

// One user preset: the name exactly as typed and its own copy of a charge table.
struct Save {
  std::string Name;
  ChargeTable ZaradsArray{};

  Save() = default;
  // A zero-filled table under the name `n`.
  explicit Save(std::string n) : Name(std::move(n)) {}
};

template <>
struct FieldTraits<Save> {
  static void read(Save& v, const nlohmann::json& j, RefResolver& r) {
    if (!j.is_object() || !j.contains("Name") || !j.contains("ZaradsArray"))
      throw DataError("expected a preset with Name and ZaradsArray");
    FieldTraits<std::string>::read(v.Name, j["Name"], r);
    FieldTraits<ChargeTable>::read(v.ZaradsArray, j["ZaradsArray"], r);
  }
  static nlohmann::json write(const Save& v) {
    return {{"Name", v.Name}, {"ZaradsArray", FieldTraits<ChargeTable>::write(v.ZaradsArray)}};
  }
};

}  // namespace fw
