/*
 * Checks the two trims and is_blank on the same inputs. These cover ASCII and multi-byte white
 * space, empty input, and malformed UTF-8 that must stay as content.
 */
#include "structure/text_util.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kivo::structure {
namespace {

TEST(StructureTextUtil, TrimsUnicodeWhiteSpace) {
  struct Case {
    const char* name;
    std::string input;
    std::string want;
    std::string want_end;
  };
  const Case cases[] = {
      {"ASCII blanks", " \t a b \r\n", "a b", " \t a b"},
      {"no-break and ideographic spaces", "\xC2\xA0x\xE3\x80\x80", "x", "\xC2\xA0x"},
      {"only white space", " \xE2\x80\x83 ", "", ""},
      {"empty", "", "", ""},
      {"letters kept", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
      {"truncated sequence kept", " \xE2\x80", "\xE2\x80", " \xE2\x80"},
      {"stray continuation byte kept", "\x80 ", "\x80", "\x80"},
      {"zero-width space is not white space", "\xE2\x80\x8B", "\xE2\x80\x8B", "\xE2\x80\x8B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_white_space(c.input), c.want) << c.name;
    EXPECT_EQ(trim_end_white_space(c.input), c.want_end) << c.name;
    // A string is expected to be blank exactly when its full trim is empty.
    EXPECT_EQ(is_blank(c.input), c.want.empty()) << c.name;
  }
}

}  // namespace
}  // namespace kivo::structure
