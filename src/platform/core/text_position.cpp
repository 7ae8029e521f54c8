/*
 * Finds a position by counting newlines before it; columns count bytes, and an offset past the end
 * gives the end.
 */
#include "platform/core/text_position.h"

namespace fw {

std::string lineAndColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1, col = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace fw
