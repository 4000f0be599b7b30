#include "formats/pdf/engine/actual_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/pdf/engine/test_support.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

using testing::text_of;

// One line of 10 pt characters on the baseline y = 700, each 6 pt wide and placed right after the
// one before, from x = 100; rotation -90 lays them down a column from y = 700 instead.
std::vector<TextChar> drawn(std::u32string_view text, float rotation = 0.0F) {
  std::vector<TextChar> chars;
  for (std::size_t idx = 0; idx < text.size(); ++idx) {
    TextChar ch;
    ch.unicode = text[idx];
    const double at = 6.0 * static_cast<double>(idx);
    if (rotation == 0.0F) {
      ch.origin_x = 100.0 + at;
      ch.origin_y = 700.0;
      ch.box = {ch.origin_x, 698.0, 6.0, 10.0};
    } else {
      ch.origin_x = 100.0;
      ch.origin_y = 700.0 - at;
      ch.box = {95.0, ch.origin_y - 6.0, 10.0, 6.0};
    }
    ch.font_size = 10.0F;
    ch.advance = 6.0F;
    ch.rotation = rotation;
    ch.marked_content = 3;
    chars.push_back(ch);
  }
  return chars;
}

TEST(ActualText, TextTakesThePlaceOfTheCharactersItCovers) {
  struct Case {
    const char* name;
    std::u32string page;
    std::vector<ActualTextRun> runs;
    std::u32string want;
  };
  const Case cases[] = {
      {"missing-glyph boxes, one character each",
       U"\uFFFD\uFFFD\uFFFD",
       {{0, 1, U"\u6587"}, {1, 1, U"\u4EF6"}, {2, 1, U"\u63D0"}},
       U"\u6587\u4EF6\u63D0"},
      {"a ligature glyph read as two letters", U"o\uFB01x", {{1, 1, U"fi"}}, U"ofix"},
      {"several characters read as one", U"ae\u0301z", {{1, 2, U"\u00E9"}}, U"a\u00E9z"},
      {"empty text removes the characters", U"a\uFFFD\uFFFDb", {{1, 2, U""}}, U"ab"},
      {"empty text removes a hyphen", U"hyph-", {{4, 1, U""}}, U"hyph"},
      {"empty text hides the letters it covers", U"Keep hidden this", {{5, 7, U""}}, U"Keep this"},
      {"empty text over a copy drawn again hides the copy",
       U"ShadowShadow",
       {{6, 6, U""}},
       U"Shadow"},
      {"a ligature glyph mapped to one of its letters", U"efcient", {{1, 1, U"ffi"}}, U"efficient"},
      {"one letter read as another", U"WorId", {{3, 1, U"l"}}, U"World"},
      {"one run per glyph, one of them another letter",
       U"Hxllo",
       {{0, 1, U"H"}, {1, 1, U"e"}, {2, 1, U"l"}, {3, 1, U"l"}, {4, 1, U"o"}},
       U"Hello"},
      {"letters read as letters of another script",
       U"abg",
       {{0, 1, U"\u03B1"}, {1, 1, U"\u03B2"}, {2, 1, U"\u03B3"}},
       U"\u03B1\u03B2\u03B3"},
      {"one glyph read as a cluster", U"k", {{0, 1, U"\u0915\u094D\u0937"}},
       U"\u0915\u094D\u0937"},
      // An editor's texts of one glyph each, every one the next glyph's letter, the last glyph of
      // a word under an empty text: the glyphs' own letters stand.
      {"texts shifted by a glyph keep the glyphs' own letters",
       U"word",
       {{0, 1, U"o"}, {1, 1, U"r"}, {2, 1, U"d"}, {3, 1, U""}},
       U"word"},
      {"a shifted chain keeps the words it leaves under empty texts",
       U"ab cd ef",
       {{0, 1, U""}, {1, 1, U""}, {2, 1, U""}, {3, 1, U"d"}, {4, 1, U""}, {5, 1, U""},
        {6, 1, U"f"}, {7, 1, U""}},
       U"ab cd ef"},
      {"a text naming punctuation after shifted glyphs",
       U"abc. ",
       {{0, 1, U"b"}, {1, 1, U"c"}, {2, 1, U". "}, {3, 1, U""}},
       U"abc. "},
      // The producer's count drifts: on a later line each text names the glyph two ahead.
      {"texts shifted by two glyphs keep the glyphs' own letters",
       U"abcdef",
       {{0, 1, U"c"}, {1, 1, U"d"}, {2, 1, U"e"}, {3, 1, U"f"}, {4, 1, U""}, {5, 1, U""}},
       U"abcdef"},
      // Persian forms of Arabic letters name the same letters as the Arabic ones; a lam-alef
      // ligature holds the alef a text names.
      {"Arabic texts shifted by a glyph over Persian forms and a ligature",
       U"\uFBFE\u06BE\uFEF7\u0627",
       {{0, 1, U"\u0647"}, {1, 1, U"\u0623"}, {2, 1, U"\u0627\u0644"}, {3, 1, U""}},
       U"\uFBFE\u06BE\uFEF7\u0627"},
      {"a chain whose texts are the glyphs' own is read",
       U"hxy",
       {{0, 1, U"h"}, {1, 1, U"x"}, {2, 1, U""}},
       U"hx"},
      {"one text naming the next glyph is no shift",
       U"abcd",
       {{0, 1, U"b"}, {1, 1, U"y"}, {2, 1, U"z"}},
       U"byzd"},
      {"a presentation form read as its letter", U"\uFEE3", {{0, 1, U"\u0645"}}, U"\u0645"},
      {"a letter read with its accent", U"e", {{0, 1, U"\u00E9"}}, U"\u00E9"},
      // Capitals a browser drew for small letters (text set in capitals by a style sheet).
      {"capitals read as the small letters they stand for",
       U"V T",
       {{0, 1, U"v"}, {1, 1, U""}, {2, 1, U"t"}},
       U"v t"},
      {"a run covering nothing changes nothing", U"ab", {{1, 0, U"xyz"}}, U"ab"},
      // A space drawn for a no-break space, and one under a list's bullet drawn on its own.
      {"white space keeps its own text",
       U"a b\uE000 c",
       {{1, 1, U"\u00A0"}, {4, 1, U"\u2022"}},
       U"a b\uE000 c"},
      {"white space among letters is covered", U"a b", {{0, 3, U"xyz"}}, U"xyz"},
      // A tab leader drawn as dots, written as a tab and a U+FFFD per dot.
      {"text less readable than the glyphs is not read",
       U"a...b",
       {{1, 3, U" \uFFFD\uFFFD\uFFFD"}},
       U"a...b"},
      {"as unreadable as the glyphs is read", U"a\uFFFD?b", {{1, 2, U"\uFFFDx"}}, U"a\uFFFDxb"},
      {"a run past the characters is ignored", U"ab", {{1, 5, U"x"}}, U"ab"},
      {"text far longer than what it covers is not read",
       U"a?b",
       {{1, 1, std::u32string(kActualTextSlack + kActualTextPerChar + 1, U'x')}},
       U"a?b"},
      {"text within the allowance is read",
       U"a?b",
       {{1, 1, std::u32string(kActualTextSlack + kActualTextPerChar, U'x')}},
       U"a" + std::u32string(kActualTextSlack + kActualTextPerChar, U'x') + U"b"},
      // Hebrew in logical order is laid in the order the page shows it.
      {"right-to-left text laid as shown", U"?", {{0, 1, U"\u05D0\u05D1"}}, U"\u05D1\u05D0"},
  };
  for (const Case& c : cases) {
    std::vector<TextChar> chars = drawn(c.page);
    apply_actual_text(chars, c.runs);
    EXPECT_EQ(text_of(chars), c.want) << c.name;
  }
}

TEST(ActualText, NewCharactersStandInTheCoveredBoxes) {
  // A ligature glyph 6 pt wide read as two letters: each takes half its advance and box.
  std::vector<TextChar> ligature = drawn(U"\uFB01");
  const std::vector<ActualTextRun> two = {{0, 1, U"fi"}};
  apply_actual_text(ligature, two);
  ASSERT_EQ(ligature.size(), 2U);
  EXPECT_DOUBLE_EQ(ligature[0].box.x, 100.0);
  EXPECT_DOUBLE_EQ(ligature[1].box.x, 103.0);
  EXPECT_DOUBLE_EQ(ligature[1].origin_x, 103.0);
  EXPECT_DOUBLE_EQ(ligature[1].box.width, 3.0);
  EXPECT_FLOAT_EQ(ligature[1].advance, 3.0F);
  EXPECT_EQ(ligature[1].marked_content, 3U);

  // Three glyphs read as one character: it covers the boxes of all three.
  std::vector<TextChar> three = drawn(U"abc");
  const std::vector<ActualTextRun> one = {{0, 3, U"x"}};
  apply_actual_text(three, one);
  ASSERT_EQ(three.size(), 1U);
  EXPECT_DOUBLE_EQ(three[0].box.x, 100.0);
  EXPECT_DOUBLE_EQ(three[0].box.width, 18.0);
  EXPECT_FLOAT_EQ(three[0].advance, 18.0F);

  // A word hyphenated over a line break, read whole on its first line.
  std::vector<TextChar> broken = drawn(U"hyph-nation");
  for (std::size_t idx = 5; idx < broken.size(); ++idx) {
    broken[idx].origin_x -= 30.0;
    broken[idx].box.x -= 30.0;
    broken[idx].origin_y -= 12.0;
    broken[idx].box.y -= 12.0;
  }
  const std::vector<ActualTextRun> whole = {{0, 11, U"hyphenation"}};
  apply_actual_text(broken, whole);
  EXPECT_EQ(text_of(broken), U"hyphenation");
  for (const TextChar& ch : broken)
    EXPECT_DOUBLE_EQ(ch.origin_y, 700.0);
  EXPECT_DOUBLE_EQ(broken.back().box.x + broken.back().box.width, 130.0);

  // Down a column of vertical writing, a glyph's box is split from the top.
  std::vector<TextChar> column = drawn(U"?", -90.0F);
  apply_actual_text(column, two);
  ASSERT_EQ(column.size(), 2U);
  EXPECT_DOUBLE_EQ(column[0].box.y, 697.0);
  EXPECT_DOUBLE_EQ(column[1].box.y, 694.0);
  EXPECT_NEAR(column[1].origin_y, 697.0, 1e-9);
}

TEST(ActualText, ReportsTextTooLongForWhatItCovers) {
  std::vector<TextChar> chars = drawn(U"a\uFFFD");
  const std::vector<ActualTextRun> runs = {{0, 1, std::u32string(100000, U'x')}, {1, 1, U"y"}};
  const ActualTextApplied applied = apply_actual_text(chars, runs);
  EXPECT_EQ(text_of(chars), U"ay");
  EXPECT_EQ(applied.replaced, 1U);
  EXPECT_EQ(applied.too_long, 1U);
  EXPECT_EQ(applied.longest, 100000U);
  EXPECT_EQ(applied.longest_covers, 1U);
}

TEST(ActualText, ControlsInTheTextBecomeSpacesOrNothing) {
  EXPECT_EQ(actual_text_chars("a\tb\r\nc\x01"
                              "d\xC2\x85"),
            U"a b  cd ");
  EXPECT_EQ(actual_text_chars("\xE6\x96\x87"), U"\u6587");
  EXPECT_EQ(actual_text_chars(""), U"");
  EXPECT_EQ(actual_text_chars("o\xCC\x88"), U"\u00F6");  // composed
}

}  // namespace
}  // namespace kivo::formats::pdf::engine::detail
