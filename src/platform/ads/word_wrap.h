#pragma once
#include <string>
#include <string_view>

namespace fw {

// Breaks text into lines of at most `lineLength` characters at spaces (labels do not wrap by
// themselves). Existing line breaks stay; a word longer than a line gets a line of its own.
std::string wrapWords(std::string_view text, size_t lineLength);

}  // namespace fw
