#include "platform/scene/arg.h"

namespace fw {

int argToInt(const Arg& a) {
  if (auto* v = std::get_if<int>(&a)) return *v;
  if (auto* v = std::get_if<float>(&a)) return int(*v);
  if (auto* v = std::get_if<bool>(&a)) return *v ? 1 : 0;
  if (auto* v = std::get_if<std::string>(&a)) return std::atoi(v->c_str());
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
  if (auto* v = std::get_if<std::string>(&a)) return *v == "true" || *v == "1";
  return false;
}

std::string argToString(const Arg& a) {
  if (auto* v = std::get_if<std::string>(&a)) return *v;
  if (auto* v = std::get_if<int>(&a)) return std::to_string(*v);
  if (auto* v = std::get_if<float>(&a)) return std::to_string(*v);
  if (auto* v = std::get_if<bool>(&a)) return *v ? "true" : "false";
  return {};
}

}  // namespace fw
