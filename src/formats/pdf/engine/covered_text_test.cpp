#include "formats/pdf/engine/covered_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/pdf/engine/test_support.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

using testing::text_of;

// A 10 pt character at (x, y) with a box 6 pt wide.
TextChar drawn(char32_t unicode, double x, double y, bool invisible = false) {
  TextChar ch;
  ch.unicode = unicode;
  ch.origin_x = x;
  ch.origin_y = y;
  ch.box = {x, y - 2.0, 6.0, 10.0};
  ch.font_size = 10.0F;
  ch.advance = 6.0F;
  ch.invisible = invisible;
  return ch;
}

TEST(CoveredText, AnOpaqueFillHidesTheTextDrawnBeforeItUnderIt) {
  struct Case {
    const char* name;
    std::vector<TextChar> chars;
    std::vector<Cover> covers;
    std::u32string want;
  };
  const Case cases[] = {
      // "AB" drawn, a band filled over it, "CD" drawn on the band.
      {"text under a later band",
       {drawn(U'A', 10, 100), drawn(U'B', 16, 100), drawn(U'C', 10, 100), drawn(U'D', 16, 100)},
       {{{0, 95, 100, 20}, 2}},
       U"CD"},
      {"a band filled before the text hides nothing",
       {drawn(U'A', 10, 100), drawn(U'B', 16, 100)},
       {{{0, 95, 100, 20}, 0}},
       U"AB"},
      {"text beside the band stays",
       {drawn(U'A', 10, 100), drawn(U'B', 16, 60)},
       {{{0, 95, 100, 20}, 2}},
       U"B"},
      // A string is hidden whole or not at all: one cut by the edge of the fill still shows.
      {"a fill over part of a string",
       {drawn(U'A', 10, 100), drawn(U'B', 16, 100)},
       {{{0, 95, 15, 20}, 2}},
       U"AB"},
      {"a fill over one of two strings",
       {drawn(U'A', 10, 100), drawn(U'B', 40, 100)},
       {{{0, 95, 20, 20}, 2}},
       U"B"},
      {"white space alone stays",
       {drawn(U'A', 10, 60), drawn(U' ', 40, 100), drawn(U'B', 46, 60)},
       {{{0, 95, 100, 20}, 3}},
       U"A B"},
      {"invisible text stays",
       {drawn(U'A', 10, 100, true), drawn(U'B', 40, 100)},
       {{{0, 95, 100, 20}, 2}},
       U"A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TextChar> chars = c.chars;
    std::vector<ActualTextRun> runs;
    drop_chars(chars, covered_chars(chars, c.covers), runs);
    EXPECT_EQ(text_of(chars), c.want);
  }
}

TEST(CoveredText, ActualTextRunsFollowTheCharactersThatStay) {
  std::vector<TextChar> chars = {drawn(U'x', 10, 100), drawn(U'y', 16, 100), drawn(U'a', 10, 60),
                                 drawn(U'b', 16, 60), drawn(U'c', 22, 60)};
  // The run over "yab" loses "y"; the one over "c" moves back by one.
  std::vector<ActualTextRun> runs = {{1, 3, U"Y"}, {4, 1, U"C"}};
  drop_chars(chars, covered_chars(chars, std::vector<Cover>{{{0, 95, 30, 20}, 2}}), runs);
  EXPECT_EQ(text_of(chars), U"abc");
  EXPECT_EQ(runs[0].first_char, 0u);
  EXPECT_EQ(runs[0].char_count, 2u);
  EXPECT_EQ(runs[1].first_char, 2u);
  EXPECT_EQ(runs[1].char_count, 1u);
}

}  // namespace
}  // namespace kivo::formats::pdf::engine::detail
