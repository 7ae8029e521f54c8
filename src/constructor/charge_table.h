#pragma once
// The battery program: ten charges of six integers each. Row r is the charge the battery fires
// from its tube r; the columns are listed in ChargeColumn. Times are tenths of a second.
#include <array>
#include <cstdint>
#include <string>

#include "platform/scene/field_traits.h"

namespace fw {

using ChargeRow = std::array<int32_t, 6>;
using ChargeTable = std::array<ChargeRow, 10>;

namespace ChargeColumn {
constexpr int kEffect1 = 0;   // effect id 0 to 4
constexpr int kColor1 = 1;    // palette index
constexpr int kEffect2 = 2;   // effect id 5 to 8; 7 adds nothing
constexpr int kColor2 = 3;    // palette index
constexpr int kLifeTime = 4;  // flight time, tenths; edits keep it in 10..30
constexpr int kStartIn = 5;   // delay from ignition to the shot, tenths; edits keep it in 10..999
}  // namespace ChargeColumn

constexpr int kBuiltInProgramCount = 4;

// Built-in program f (0 to 3); program 0 is also the table every start of the app begins with.
// Any other f gives program 0.
const ChargeTable& builtInProgram(int f);

// A count of tenths of a second as seconds with one decimal: 0 -> "0.0", 28 -> "2.8",
// 999 -> "99.9", -5 -> "-0.5".
std::string formatTenths(int tenths);

// In scene data and the inspector a table is ten arrays of six integers.
template <>
struct FieldTraits<ChargeTable> {
  static void read(ChargeTable& v, const nlohmann::json& j, RefResolver& r);
  static nlohmann::json write(const ChargeTable& v);
};

}  // namespace fw
