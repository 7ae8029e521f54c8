#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace fw {

// "line L, column C" (both from 1) of a byte offset in a text, for messages about a fault
// found in a data file.
std::string lineAndColumn(std::string_view text, std::size_t byte);

}  // namespace fw
