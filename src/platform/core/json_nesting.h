#pragma once
#include <string>
#include <string_view>

namespace fw {

// Readers walk nested JSON values recursively, so a file nested far deeper than any real data
// could exhaust the stack. Every reader of data files refuses such a text before parsing it.
constexpr int kMaxJsonNesting = 128;

// Empty when objects and arrays in `text` nest at most `maxDepth` deep; otherwise
// "line L, column C: nested deeper than N levels" at the first bracket past the bound.
// Strings and comments are skipped; the text need not be valid JSON otherwise.
std::string jsonNestingError(std::string_view text, int maxDepth = kMaxJsonNesting);

}  // namespace fw
