/*
 * Checks wrapWords against a table of texts, line lengths and expected results.
 */
#include "platform/ads/word_wrap.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(WordWrap, BreaksAtSpacesWithinTheLineLength) {
  struct Case {
    const char* text;
    size_t length;
    const char* wrapped;
  };
  // Length counts characters, not bytes: "see é" fits in 5 although it takes 6 bytes in UTF-8. A
  // word longer than the line stays whole, and repeated spaces become one.
  const Case cases[] = {
      {"one two three four", 9, "one two\nthree\nfour"},
      {"one two", 7, "one two"},
      {"a  b", 10, "a b"},
      {"first line\nsecond", 20, "first line\nsecond"},
      {"averyveryverylongword x", 5, "averyveryverylongword\nx"},
      {"you'll see é é é", 5, "you'll\nsee é\né é"},
      {"", 10, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapWords(c.text, c.length), c.wrapped) << c.text;
}

}  // namespace
}  // namespace fw
