/*
 * Table-driven tests pin down the UTF-8 helpers: trims and blank checks against Unicode white
 * space, sentence ends and lower-case starts, rules drawn in characters, soft-hyphen reading,
 * decoding of ill-formed bytes, and encoding with replacement. Each case prints its name or input
 * on failure, so one table can cover many inputs.
 */
#include "model/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/utf8.hpp"

namespace kivo::model {
namespace {

TEST(UnicodeText, TrimsUnicodeWhiteSpace) {
  struct Case {
    const char* name;
    std::string input;
    std::string want;
    std::string want_end;
    std::string want_start;
  };
  // Each case gives the expected results of trim, trim_end and trim_start, and is_blank is
  // expected exactly when the full trim is empty. A raw "\x85" byte is a stray continuation byte,
  // not U+0085, so the last case keeps it.
  const Case cases[] = {
      {"ASCII blanks", " \t a b \r\n", "a b", " \t a b", "a b \r\n"},
      {"no-break and ideographic spaces", "\xC2\xA0x\xE3\x80\x80", "x", "\xC2\xA0x",
       "x\xE3\x80\x80"},
      {"only white space", " \xE2\x80\x83 ", "", "", ""},
      {"empty", "", "", "", ""},
      {"letters kept", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
      {"truncated sequence kept", " \xE2\x80", "\xE2\x80", " \xE2\x80", "\xE2\x80"},
      {"stray continuation byte kept", "\x80 ", "\x80", "\x80", "\x80 "},
      {"zero-width space is not white space", "\xE2\x80\x8B", "\xE2\x80\x8B", "\xE2\x80\x8B",
       "\xE2\x80\x8B"},
      // An overlong form of a space is ill-formed, not white space.
      {"overlong space kept", "\xC0\xA0x\xE0\x80\xA0", "\xC0\xA0x\xE0\x80\xA0",
       "\xC0\xA0x\xE0\x80\xA0", "\xC0\xA0x\xE0\x80\xA0"},
      {"white space after a four-byte letter", "\xF0\x9F\x98\x80\xE2\x80\xA8", "\xF0\x9F\x98\x80",
       "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80\xE2\x80\xA8"},
      {"continuation bytes after white space", " \x85 ", "\x85", " \x85", "\x85 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim(c.input), c.want) << c.name;
    EXPECT_EQ(trim_end(c.input), c.want_end) << c.name;
    EXPECT_EQ(trim_start(c.input), c.want_start) << c.name;
    EXPECT_EQ(is_blank(c.input), c.want.empty()) << c.name;
  }
}

TEST(UnicodeText, WhiteSpaceIsTheUnicodeProperty) {
  // These code points cover each end of the ranges in is_white_space; the second list holds
  // near-misses that the property excludes.
  for (const char32_t ch : {0x09, 0x0A, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028,
                            0x2029, 0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(is_white_space(ch)) << static_cast<unsigned>(ch);
  }
  for (const char32_t ch : {0x00, 0x08, 0x0E, 0x1F, 0x200B, 0x180E, 0xFEFF, 0xFFFD, 0x2060}) {
    EXPECT_FALSE(is_white_space(ch)) << static_cast<unsigned>(ch);
  }
}

TEST(UnicodeText, SentenceEndsAndLowerCaseStarts) {
  EXPECT_TRUE(ends_sentence("It ends."));
  EXPECT_TRUE(ends_sentence("It ends (here).\u201D"));
  EXPECT_TRUE(ends_sentence("as follows: "));
  EXPECT_FALSE(ends_sentence("It goes on,"));
  EXPECT_FALSE(ends_sentence(")"));
  EXPECT_TRUE(starts_lower_case("  and then"));
  // The accented letter counts as lower case through ICU even though it is not ASCII.
  EXPECT_TRUE(starts_lower_case("\u00e9t\u00e9"));
  EXPECT_FALSE(starts_lower_case("And then"));
  EXPECT_FALSE(starts_lower_case(""));
}

TEST(UnicodeText, RulesDrawnInCharacters) {
  struct Case {
    const char* text;
    bool rule;
  };
  // "1,040 ---" fails because digits and the comma are neither rule characters nor white space,
  // while spaces between dashes, as in "- - -", are allowed.
  const std::vector<Case> cases = {
      {"-----", true},         {"===  ===", true},    {"\u2500\u2500\u2500", true},
      {" ___ ", true},         {"--", false},         {"-- none", false},
      {"1,040 ---", false},    {"", false},           {"- - -", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_text_rule(c.text), c.rule) << c.text;
}

TEST(UnicodeText, SoftHyphenDrawnInsideALineReadsAsAHyphen) {
  struct Case {
    const char* line;
    const char* read;
  };
  // In the ill-formed case, the lone lead byte \xC3 is copied as is, and the soft hyphen after it
  // still becomes '-' because 'x' follows it.
  const Case cases[] = {
      {"pages 35\u00AD40 and sous\u00ADjacente", "pages 35-40 and sous-jacente"},
      {"docu\u00AD", "docu\u00AD"},     // at the line's end the word runs on
      {"docu\u00AD ", "docu\u00AD "},   // before white space
      {"\u00AD\u00AD-x", "---x"},       // one after another
      {"caf\xC3\u00ADx", "caf\xC3-x"},  // an ill-formed byte before it stays
      {"no soft hyphen", "no soft hyphen"},
  };
  for (const Case& test : cases) {
    std::string utf8 = test.line;
    read_drawn_soft_hyphens(utf8);
    EXPECT_EQ(utf8, test.read) << test.line;
  }
  // The u32string overload works on code points: the soft hyphen inside the line becomes '-' and
  // the final one stays.
  std::u32string scalars = U"11b\u00ADhydroxylase docu\u00AD";
  read_drawn_soft_hyphens(scalars);
  EXPECT_EQ(scalars, U"11b-hydroxylase docu\u00AD");
  EXPECT_EQ(drawn_reading(U'\u00AD', U'\0'), U'\u00AD');
  EXPECT_EQ(drawn_reading(U'a', U'b'), U'a');
}

TEST(Utf8Decode, IllFormedBytesAreOneReplacementEach) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<char32_t> want;
  };
  // Each ill-formed byte decodes to its own U+FFFD, so "\xC1\xBF" yields two replacements, and the
  // character count must equal the number of decoded values.
  const Case cases[] = {
      {"valid one to four bytes",
       "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       {'a', 0xE9, 0x20AC, 0x1F600}},
      {"invalid lead", "a\xFF", {'a', 0xFFFD}},
      {"stray continuation", "\x80x", {0xFFFD, 'x'}},
      {"truncated at the end", "\xE2\x82", {0xFFFD, 0xFFFD}},
      {"truncated before ASCII", "\xE2\x82x", {0xFFFD, 0xFFFD, 'x'}},
      {"overlong two bytes", "\xC1\xBF", {0xFFFD, 0xFFFD}},
      {"overlong three bytes", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_utf8(c.input), c.want) << c.name;
    EXPECT_EQ(utf8_char_count(c.input), c.want.size()) << c.name;
  }
  // The first check steps back over a whole four-byte character to offset 1; in the second, a
  // stray continuation byte after é is its own character, at offset 3.
  EXPECT_EQ(previous_char_start("a\xF0\x9F\x98\x80", 5), 1u);
  EXPECT_EQ(previous_char_start("a\xC3\xA9\x80", 4), 3u);
}

TEST(Utf8Encode, RoundTripsAndReplacesInvalidValues) {
  std::string out;
  for (const char32_t ch : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'})
    append_utf8(out, ch);
  EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  out.clear();
  // A surrogate and a value past U+10FFFF each encode as U+FFFD.
  append_utf8(out, 0xD800);
  append_utf8(out, 0x110000);
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kivo::model
