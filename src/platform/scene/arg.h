#pragma once
#include <string>
#include <variant>

namespace fw {

// The optional argument of a method called by name (editor-wired events, scripted calls).
using Arg = std::variant<std::monostate, bool, int, float, std::string>;

// The parameter a method called by name takes.
enum class ArgKind { None, Int, Float, Bool, String };

// Whether `a` can be passed to a method taking `kind` without losing its meaning: a number for an
// int must be whole and in range, a number for a float finite; no argument suits a method without one.
bool argFits(const Arg& a, ArgKind kind);
const char* argKindName(ArgKind kind);

// Conversions for editor-wired events; numbers beyond int are clamped.
int argToInt(const Arg& a);
float argToFloat(const Arg& a);
bool argToBool(const Arg& a);
std::string argToString(const Arg& a);

}  // namespace fw
