#pragma once
#include <string>
#include <variant>

namespace fw {

// The optional argument of a method called by name (editor-wired events, scripted calls).
using Arg = std::variant<std::monostate, bool, int, float, std::string>;

int argToInt(const Arg& a);
float argToFloat(const Arg& a);
bool argToBool(const Arg& a);
std::string argToString(const Arg& a);

}  // namespace fw
