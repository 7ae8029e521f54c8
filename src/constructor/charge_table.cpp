/*
 * Holds the four built-in programs as constants, turns tenths of a second into label text, and
 * converts a table to and from JSON. Reading insists on the exact shape of 10 rows by 6 integers,
 * which is also the shape that writing produces, so a written table can be read back.
 */
#include "constructor/charge_table.h"

#include <cstdlib>

namespace fw {
namespace {

// Columns: effect 1, colour 1, effect 2, colour 2, lifetime, start delay.
constexpr std::array<ChargeTable, kBuiltInProgramCount> kPrograms = {{
    // One shot every 0.5 s from 1.0 s to 5.5 s, lifetimes rising from 1.0 s to 2.8 s.
    {{{0, 0, 6, 1, 10, 10},
      {1, 1, 5, 2, 12, 15},
      {2, 2, 6, 3, 14, 20},
      {3, 3, 5, 4, 16, 25},
      {4, 4, 6, 5, 18, 30},
      {0, 5, 5, 6, 20, 35},
      {1, 6, 6, 7, 22, 40},
      {2, 7, 5, 8, 24, 45},
      {3, 8, 5, 9, 26, 50},
      {4, 9, 6, 0, 28, 55}}},
    {{{1, 0, 6, 1, 15, 10},
      {2, 8, 5, 2, 12, 20},
      {4, 2, 5, 1, 20, 18},
      {2, 8, 5, 2, 12, 20},
      {1, 0, 6, 1, 15, 10},
      {3, 1, 5, 1, 18, 25},
      {2, 0, 6, 1, 22, 30},
      {0, 1, 6, 1, 22, 30},
      {2, 0, 6, 1, 22, 30},
      {3, 1, 5, 1, 18, 25}}},
    {{{1, 3, 6, 9, 12, 30},
      {2, 5, 5, 5, 15, 20},
      {3, 4, 5, 5, 20, 10},
      {2, 5, 5, 5, 15, 20},
      {1, 3, 6, 9, 12, 30},
      {0, 2, 5, 0, 14, 41},
      {1, 7, 6, 0, 19, 38},
      {4, 9, 5, 8, 25, 35},
      {1, 7, 6, 0, 20, 38},
      {0, 2, 5, 0, 15, 41}}},
    {{{1, 2, 5, 8, 10, 20},
      {3, 8, 5, 9, 12, 15},
      {2, 9, 8, 0, 15, 10},
      {3, 8, 5, 9, 12, 15},
      {1, 2, 5, 8, 10, 20},
      {3, 5, 8, 5, 20, 30},
      {1, 4, 8, 6, 20, 33},
      {2, 2, 8, 7, 22, 36},
      {1, 4, 8, 8, 20, 39},
      {3, 5, 8, 9, 20, 43}}},
}};

}  // namespace

// The reference points at a constant that lasts for the whole run; a caller that wants to edit the
// program assigns it to a table of its own.
const ChargeTable& builtInProgram(int f) {
  return (f >= 0 && f < kBuiltInProgramCount) ? kPrograms[size_t(f)] : kPrograms[0];
}

std::string formatTenths(int tenths) {
  // Through long long so that the smallest int has a magnitude too.
  const long long magnitude = std::llabs(static_cast<long long>(tenths));
  // For -5 the magnitude gives "0" and "5", and the sign is added afterwards, because -5 / 10 is 0
  // and would lose it.
  std::string s = std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
  return tenths < 0 ? "-" + s : s;
}

void FieldTraits<ChargeTable>::read(ChargeTable& v, const nlohmann::json& j, RefResolver&) {
  if (!j.is_array() || j.size() != v.size()) throw DataError("expected 10 charges of 6 integers");
  for (size_t r = 0; r < v.size(); ++r) {
    const nlohmann::json& row = j[r];
    if (!row.is_array() || row.size() != v[r].size()) throw DataError("expected 10 charges of 6 integers");
    for (size_t c = 0; c < v[r].size(); ++c) {
      // Fractions, strings and booleans are refused, but column ranges are not tested, so lookups
      // by these values must cope with an index that has no entry.
      if (!row[c].is_number_integer()) throw DataError("expected 10 charges of 6 integers");
      v[r][c] = row[c].get<int32_t>();
    }
  }
}

nlohmann::json FieldTraits<ChargeTable>::write(const ChargeTable& v) {
  nlohmann::json rows = nlohmann::json::array();
  for (const ChargeRow& row : v) rows.push_back(row);
  return rows;
}

}  // namespace fw
