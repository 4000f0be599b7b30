/*
 * Checks decode_xstring_escapes against a table of inputs and expected UTF-8 outputs. The cases
 * cover escaped underscores, lower-case hex, surrogate pairs and lone surrogates, NUL, malformed
 * forms left as written, and text with no escapes.
 */
#include "formats/xlsx/xstring.hpp"

#include <gtest/gtest.h>

namespace kivo::formats::xlsx {
namespace {

TEST(XstringEscapes, Decoding) {
  struct Case {
    const char* name;
    std::string input;
    std::string want;
  };
  // In "a_x005F_x000D_b" the decoded underscore is not read again, so the following "x000D_" stays
  // literal instead of becoming a carriage return.
  const Case cases[] = {
      {"carriage return", "first_x000D_second", "first\rsecond"},
      {"escaped underscore keeps the next form literal", "a_x005F_x000D_b", "a_x000D_b"},
      {"lower-case digits", "_x00e9_", "\xC3\xA9"},
      {"surrogate pair is one character", "_xD83D__xDE00_", "\xF0\x9F\x98\x80"},
      {"lone surrogate", "_xD83D_x",
       "\xEF\xBF\xBD"
       "x"},
      {"NUL gives nothing", "a_x0000_b", "ab"},
      {"not an escape", "snake_case _x12_ _x12345_ _xZZZZ_ _x0041",
       "snake_case _x12_ _x12345_ _xZZZZ_ _x0041"},
      {"escape at both ends", "_x0041_mid_x0042_", "AmidB"},
      {"plain text", "plain", "plain"},
  };
  for (const Case& test_case : cases)
    EXPECT_EQ(decode_xstring_escapes(test_case.input), test_case.want) << test_case.name;
}

}  // namespace
}  // namespace kivo::formats::xlsx
