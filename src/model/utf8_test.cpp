/*
 * Table-driven checks of the UTF-8 cutting, validation and truncating helpers. utf8_prefix must
 * back off to a character start, and is_valid_utf8 must reject broken sequences. truncate_bytes
 * and truncate_chars must add an ellipsis only when they actually cut, counting bytes or
 * characters as their names say.
 */
#include "model/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kivo::model {
namespace {

TEST(Utf8Prefix, NeverEndsInsideACharacter) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t max_bytes;
    std::string want;
  };
  // Worked case: "z" followed by a four-byte character, with max_bytes 2. Byte 2 lies inside that
  // character, so the cut backs off to its start at 1 and only "z" is kept. Ill-formed bytes count
  // as one-byte characters, so stray continuations and the truncated lead are cut like ASCII.
  const Case cases[] = {
      {"shorter than the cut", "abc", 5, "abc"},
      {"exact length", "abc", 3, "abc"},
      {"ascii cut", "abcdef", 4, "abcd"},
      {"cut after a two-byte char",
       "a\xC3\xA9"
       "b",
       3, "a\xC3\xA9"},
      {"cut inside a two-byte char",
       "a\xC3\xA9"
       "b",
       2, "a"},
      {"cut inside a three-byte char", "ab\xE2\x80\xA6", 4, "ab"},
      {"cut inside a four-byte char, last byte",
       "\xF0\x9F\x98\x80"
       "x",
       3, ""},
      {"cut inside a four-byte char, first byte", "z\xF0\x9F\x98\x80", 2, "z"},
      {"cut after a four-byte char",
       "\xF0\x9F\x98\x80"
       "x",
       4, "\xF0\x9F\x98\x80"},
      {"zero bytes", "abc", 0, ""},
      {"stray continuation bytes stay", "a\x80\x80\x80\x80\x80", 4, "a\x80\x80\x80"},
      {"truncated sequence before the cut",
       "\xE2\x80"
       "abc",
       3,
       "\xE2\x80"
       "a"},
  };
  for (const Case& c : cases) {
    // c.text is a const lvalue, so the deleted temporary-string overload does not apply. The view
    // is turned into a std::string before comparing.
    EXPECT_EQ(std::string(utf8_prefix(c.text, c.max_bytes)), c.want) << c.name;
  }
}

TEST(IsValidUtf8, TellsWellFormedFromBrokenSequences) {
  const struct {
    const char* name;
    std::string_view text;
    bool valid;
  } cases[] = {
      {"ascii", "inlineStr", true},
      {"two-byte", "\xC3\xA9", true},
      {"literal replacement character", "\xEF\xBF\xBD", true},
      {"stray continuation byte", "a\x80", false},
      {"truncated sequence", "\xE2\x82", false},
      {"overlong", "\xC0\xAF", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.name;
}

TEST(TruncateBytes, CutsAtFortyBytesWithEllipsis) {
  const std::string forty(40, 'x');
  // At exactly max_bytes the text comes back unchanged, with no ellipsis. One byte more cuts it to
  // 40 and appends the three-byte U+2026, so the result is longer than max_bytes.
  EXPECT_EQ(truncate_bytes(forty, 40), forty);
  EXPECT_EQ(truncate_bytes(forty + "y", 40), forty + "\u2026");
  // The 40th byte falls inside a two-byte letter: the cut moves before it.
  const std::string text = std::string(39, 'x') + "\xC3\xA9" + "tail";
  EXPECT_EQ(truncate_bytes(text, 40), std::string(39, 'x') + "\u2026");
}

TEST(TruncateChars, CountsCharactersNotBytes) {
  std::string thirty;
  for (int i = 0; i < 30; ++i)
    thirty += "\xC3\xA9";  // é, two bytes each
  EXPECT_EQ(truncate_chars(thirty, 30), thirty);
  // Thirty two-byte characters are 60 bytes but only 30 characters, so the limit is met exactly.
  // One more character goes over the limit and is replaced by the ellipsis.
  EXPECT_EQ(truncate_chars(thirty + "\xE2\x82\xAC", 30), thirty + "\u2026");
  EXPECT_EQ(truncate_chars("", 0), "");
  // A zero limit gives the ellipsis alone for non-empty text, and nothing for empty text.
  EXPECT_EQ(truncate_chars("ab", 0), "\u2026");
  EXPECT_EQ(truncate_chars("\xF0\x9F\x98\x80\xF0\x9F\x98\x81", 1), "\xF0\x9F\x98\x80\u2026");
  // One-, two-, three- and four-byte characters each count once.
  EXPECT_EQ(utf8_char_count("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);
}

}  // namespace
}  // namespace kivo::model
