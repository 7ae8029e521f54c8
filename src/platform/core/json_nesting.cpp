/*
 * Scans the text once with a bracket counter instead of recursion, so the check itself cannot
 * exhaust the stack.
 */
#include "platform/core/json_nesting.h"

#include "platform/core/text_position.h"

namespace fw {

std::string jsonNestingError(std::string_view text, int maxDepth) {
  int depth = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < n && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 1;
    } else if (c == '[' || c == '{') {
      // With maxDepth 2, "[[[" is refused at its third bracket, column 3.
      if (++depth > maxDepth)
        return lineAndColumn(text, i) + ": nested deeper than " + std::to_string(maxDepth) + " levels";
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return {};
}

}  // namespace fw
