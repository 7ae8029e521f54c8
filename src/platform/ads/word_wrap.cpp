/*
 * Wraps each paragraph greedily, putting a word on the current line while it fits.
 */
#include "platform/ads/word_wrap.h"

#include <algorithm>

namespace fw {
namespace {

// Characters, not bytes: continuation bytes of UTF-8 do not count.
size_t length(std::string_view s) {
  size_t n = 0;
  // "é" is the bytes C3 A9; only C3 counts, so the length is 1.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::string wrapWords(std::string_view text, size_t lineLength) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view paragraph = text.substr(start, end - start);
    size_t column = 0;
    size_t pos = 0;
    while (pos < paragraph.size()) {
      const size_t space = std::min(paragraph.find(' ', pos), paragraph.size());
      const std::string_view word = paragraph.substr(pos, space - pos);
      pos = space + 1;
      // Runs of spaces shrink to one, and leading spaces vanish.
      if (word.empty()) continue;
      // With lineLength 7, "one two three" keeps "one two" (3 + 1 + 3) and moves "three" down. A
      // word at column 0 is never moved, so an overlong one leaves no blank line before it.
      if (column > 0 && column + 1 + length(word) > lineLength) {
        out += '\n';
        column = 0;
      }
      if (column > 0) {
        out += ' ';
        ++column;
      }
      out += word;
      column += length(word);
    }
    if (end == text.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace fw
