/*
 * Checks, describes and converts the loosely typed argument handed to a method called by name. The
 * strict side answers whether a value suits a parameter kind, while the conversions accept
 * whatever the variant holds and fall back to zero, false or an empty string when it holds
 * nothing. Both int paths that start from a floating value share one clamp.
 */
#include "platform/scene/arg.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace fw {
namespace {
// NaN is tested first because it fails both range comparisons and would reach the cast, which is
// undefined for it. In range, the cast drops the fraction: -2.7 gives -2, while 3e9 gives
// 2147483647.
int clampedInt(double v) {
  if (std::isnan(v)) return 0;
  if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return int(v);
}
}  // namespace

bool argFits(const Arg& a, ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return std::holds_alternative<std::monostate>(a);
    case ArgKind::Int:
      if (std::holds_alternative<int>(a)) return true;
      // 3.0 fits and 3.5 does not. The range is compared in double because float rounds the
      // largest int up to 2147483648, which would then pass.
      if (auto* f = std::get_if<float>(&a))
        return std::isfinite(*f) && std::floor(*f) == *f && double(*f) >= double(std::numeric_limits<int>::min()) &&
               double(*f) <= double(std::numeric_limits<int>::max());
      return false;
    case ArgKind::Float:
      if (auto* f = std::get_if<float>(&a)) return std::isfinite(*f);
      return std::holds_alternative<int>(a);
    case ArgKind::Bool:
      return std::holds_alternative<bool>(a);
    case ArgKind::String:
      return std::holds_alternative<std::string>(a);
  }
  return false;
}

const char* argKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Int:
      return "a whole number";
    case ArgKind::Float:
      return "a number";
    case ArgKind::Bool:
      return "true or false";
    case ArgKind::String:
      return "a string";
  }
  return "";
}

int argToInt(const Arg& a) {
  if (auto* v = std::get_if<int>(&a)) return *v;
  if (auto* v = std::get_if<float>(&a)) return clampedInt(*v);
  if (auto* v = std::get_if<bool>(&a)) return *v ? 1 : 0;
  // Text is parsed as far as it reads as a number, so "2.9" gives 2 and "abc" gives 0.
  if (auto* v = std::get_if<std::string>(&a)) return clampedInt(std::strtod(v->c_str(), nullptr));
  return 0;
}

float argToFloat(const Arg& a) {
  if (auto* v = std::get_if<float>(&a)) return *v;
  if (auto* v = std::get_if<int>(&a)) return float(*v);
  if (auto* v = std::get_if<bool>(&a)) return *v ? 1.0f : 0.0f;
  if (auto* v = std::get_if<std::string>(&a)) return float(std::atof(v->c_str()));
  return 0.0f;
}

bool argToBool(const Arg& a) {
  if (auto* v = std::get_if<bool>(&a)) return *v;
  if (auto* v = std::get_if<int>(&a)) return *v != 0;
  if (auto* v = std::get_if<float>(&a)) return *v != 0.0f;
  // Exact match: "True" and "yes" are false.
  if (auto* v = std::get_if<std::string>(&a)) return *v == "true" || *v == "1";
  return false;
}

std::string argToString(const Arg& a) {
  if (auto* v = std::get_if<std::string>(&a)) return *v;
  if (auto* v = std::get_if<int>(&a)) return std::to_string(*v);
  // Fixed six decimals: 1.5 becomes "1.500000".
  if (auto* v = std::get_if<float>(&a)) return std::to_string(*v);
  if (auto* v = std::get_if<bool>(&a)) return *v ? "true" : "false";
  return {};
}

}  // namespace fw
