/*
 * Checks how Markdown words get their bold and italic flags. Characters made by ch on one line in
 * one font are grouped, and each group must form exactly one word whose flags match the case's
 * weights, italic flags and font names. Placed words are then merged with
 * merge_cross_font_adjacent_placed, and the flags are checked again against the share of
 * characters that were bold or italic.
 */
#include "output/markdown/words.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kivo::output::markdown {
namespace {

using spatial::FontTable;
using spatial::PdfChar;

// Every character gets the same y and size, and is upright with weight 400 unless the case says
// otherwise. The cases space characters 5 apart in x, so each case's characters stay one word.
PdfChar ch(char32_t c, float x, std::uint32_t font, std::uint16_t weight = 400,
           bool italic = false) {
  return PdfChar{c, x, 0.0f, 5.0f, 10.0f, font, weight, italic};
}

// "spaces count" gives the rule its meaning: one bold character out of four is not bold. It would
// be bold (one of two) if the spaces were left out. "two of four bold" shows that exactly half is
// enough.
TEST(MarkdownWords, StyleByMajority) {
  // The table is styled, as group_chars_into_words requires. The -Bold and -Oblique names are what
  // the by-name cases rely on.
  FontTable table(true);
  const std::uint32_t regular = table.intern("Arial");
  const std::uint32_t bold_name = table.intern("Arial-Bold");
  const std::uint32_t italic_name = table.intern("Arial-Oblique");
  struct Case {
    const char* name;
    std::vector<PdfChar> chars;
    bool bold;
    bool italic;
  };
  // Characters of one run share a grouping font, so style differences come from weight and the italic flag.
  const Case kCases[] = {
      {"two of four bold",
       {ch(U'a', 0, regular, 700), ch(U'b', 5, regular, 700), ch(U'c', 10, regular),
        ch(U'd', 15, regular)},
       true,
       false},
      {"one of three bold",
       {ch(U'a', 0, regular, 600), ch(U'b', 5, regular), ch(U'c', 10, regular)},
       false,
       false},
      {"weight 900 bold", {ch(U'a', 0, regular, 900)}, true, false},
      {"weight 650 not bold", {ch(U'a', 0, regular, 650)}, false, false},
      {"weight 500 leaves it to the name", {ch(U'a', 0, bold_name, 500)}, true, false},
      {"italic flag", {ch(U'a', 0, regular, 400, true), ch(U'b', 5, regular)}, false, true},
      {"italic by name", {ch(U'a', 0, italic_name)}, false, true},
      {"spaces count",
       {ch(U'a', 0, regular, 700), ch(U' ', 5, regular), ch(U' ', 10, regular),
        ch(U'b', 15, regular)},
       false,
       false},
  };
  // ASSERT_EQ ends the test when a case does not give a single word, so words[0] is never read
  // from an empty result.
  for (const Case& c : kCases) {
    const auto words = words::group_chars_into_words(c.chars, table.fonts());
    ASSERT_EQ(words.size(), 1u) << c.name;
    EXPECT_EQ(words[0].bold, c.bold) << c.name;
    EXPECT_EQ(words[0].italic, c.italic) << c.name;
  }
}

// Each word is 0.02 wide at y 0.5. Words at x 0.0 and 0.03 are merged into one record by the tests
// below, while a word at x 0.5 stays apart.
placement::PlacedWord word(std::string text, float x, bool bold, bool italic = false) {
  return {std::move(text), std::nullopt, x,     0.5f,  0.02f, 0.05f, bold,
          italic,          false,        false, false, {}};
}

// Characters decide, not records. "ab" bold plus "cd" is 2 of 4 and so bold, while "a" bold plus
// "cd" is 1 of 3 and not bold. "abc" italic plus "d" bold gives italic (3 of 4) but not bold (1 of
// 4).
TEST(MarkdownWords, MergeRecomputesStyleByCharacters) {
  struct Case {
    const char* name;
    std::vector<placement::PlacedWord> in;
    bool bold;
    bool italic;
  };
  const Case kCases[] = {
      {"half bold is bold", {word("ab", 0.0f, true), word("cd", 0.03f, false)}, true, false},
      {"minority bold is not", {word("a", 0.0f, true), word("cd", 0.03f, false)}, false, false},
      {"italic by characters",
       {word("abc", 0.0f, false, true), word("d", 0.03f, true)},
       false,
       true},
  };
  for (const Case& c : kCases) {
    const auto merged = words::merge_cross_font_adjacent_placed(c.in);
    ASSERT_EQ(merged.size(), 1u) << c.name;
    EXPECT_EQ(merged[0].bold, c.bold) << c.name;
    EXPECT_EQ(merged[0].italic, c.italic) << c.name;
  }
  // A record that absorbs nothing keeps the flags it arrived with.
  const auto alone = words::merge_cross_font_adjacent_placed(
      {word("ab", 0.0f, true, true), word("cd", 0.5f, false)});
  ASSERT_EQ(alone.size(), 2u);
  EXPECT_TRUE(alone[0].bold && alone[0].italic);
}

}  // namespace
}  // namespace kivo::output::markdown
