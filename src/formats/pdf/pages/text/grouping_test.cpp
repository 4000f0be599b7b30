#include "formats/pdf/pages/text/grouping.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/test_pdf.hpp"

namespace kivo::formats::pdf::pages::text::grouping {
namespace {

const model::PageDimensions kLetter{{0, 0, 612, 792}, {0, 0, 612, 792}, 0, 612, 792};

// A character whose box is `width` wide, advancing by its width.
types::RawChar glyph(char32_t ch, float x, float y = 700.0f, float width = 5.0f,
                     float size = 10.0f) {
  types::RawChar raw;
  raw.font_name = "Helvetica";
  raw.ch = ch;
  raw.bbox = model::RawBox{x, y - 2.0f, width, size};
  raw.origin_x = x;
  raw.origin_y = y;
  raw.advance = width;
  raw.font_size = size;
  return raw;
}

using kivo::formats::pdf::testing::span_texts;

using Strings = std::vector<std::string>;

TEST(PdfCharGrouping, GapsJoinSplitAndInsertSpaces) {
  struct Case {
    const char* name;
    float gap;  // between the end of "ab" and the start of "cd", points (em = 10)
    Strings expected;
  };
  const Case cases[] = {
      {"touching", 0.0f, {"abcd"}},
      {"at 0.15 em no space", 1.5f, {"abcd"}},
      {"above 0.15 em a space", 1.6f, {"ab cd"}},
      {"at 0.3 em still joined", 3.0f, {"ab cd"}},
      {"above 0.3 em split", 3.1f, {"ab", "cd"}},
  };
  for (const Case& c : cases) {
    const std::vector<types::RawChar> chars = {glyph('a', 100), glyph('b', 105),
                                               glyph('c', 110 + c.gap), glyph('d', 115 + c.gap)};
    EXPECT_EQ(span_texts(group_chars_into_spans(chars, kLetter)), c.expected) << c.name;
  }
}

// Characters of the pattern from x 100, each 5 wide, gap_pt apart, with extra_pt more at every
// space of the pattern (the space itself is not drawn).
std::vector<types::RawChar> spaced_glyphs(std::u32string_view pattern, float gap_pt,
                                          float extra_pt) {
  std::vector<types::RawChar> out;
  float x = 100.0f;
  for (char32_t ch : pattern) {
    if (ch == U' ') {
      x += extra_pt;
      continue;
    }
    out.push_back(glyph(ch, x));
    x += 5.0f + gap_pt;
  }
  return out;
}

TEST(PdfCharGrouping, WordBreaksFollowTheLetterSpacing) {
  struct Case {
    const char* name;
    std::vector<types::RawChar> chars;
    Strings expected;
  };
  const Case cases[] = {
      {"words placed 0.2 em apart", spaced_glyphs(U"one two", 0.0f, 2.0f), {"one two"}},
      {"ideographs placed apart stay unspaced",
       spaced_glyphs(U"\u95EE\u9898 \u6839", 0.0f, 2.0f),
       {"\u95EE\u9898\u6839"}},
      {"a letter-spaced word stays whole", spaced_glyphs(U"spaced", 1.8f, 0.0f), {"spaced"}},
      // Tracking of 0.35 em narrowed by kerning: gaps of 3.5, 2.5, 3.2, 2.7, 3.4 and 2.5 points.
      {"tracked letters whose kerning varies stay one word",
       {glyph('R', 100), glyph('e', 108.5f), glyph('c', 116), glyph('o', 124.2f),
        glyph('r', 131.9f), glyph('d', 140.3f), glyph('s', 147.8f)},
       {"Records"}},
      {"a word gap among tracked letters still splits",
       {glyph('o', 100), glyph('f', 108.5f), glyph('t', 121), glyph('h', 129.2f),
        glyph('e', 137.7f)},
       {"of", "the"}},
      {"a combining mark far from its letter stays with it",
       {glyph(U'\u0E01', 100), glyph(U'\u0E35', 110, 700, 0.0f), glyph(U'\u0E01', 110)},
       {"\u0E01\u0E35\u0E01"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(span_texts(group_chars_into_spans(c.chars, kLetter)), c.expected) << c.name;
}

TEST(PdfCharGrouping, AGroupOpenedByAScriptHasItsTextsSize) {
  // A footnote number raised at 6 points, then the note at 10.
  const std::vector<types::RawChar> chars = {glyph('2', 100, 704, 3.0f, 6.0f), glyph('T', 103),
                                             glyph('h', 108), glyph('e', 113)};
  const std::vector<types::TextSpan> spans = group_chars_into_spans(chars, kLetter);
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(spans.front().text, "2The");
  EXPECT_FLOAT_EQ(spans.front().font_size, 10.0f);
}

TEST(PdfCharGrouping, ZeroWidthSpaceIsSkippedAndRealSpaceKept) {
  std::vector<types::RawChar> chars = {glyph('a', 100), glyph(' ', 105, 700, 0.0f),
                                       glyph('b', 107)};
  EXPECT_EQ(span_texts(group_chars_into_spans(chars, kLetter)),
            Strings{"a b"});  // gap 2 > 1.5: inserted
  chars = {glyph('a', 100), glyph(' ', 105, 700, 2.0f), glyph('b', 107)};
  EXPECT_EQ(span_texts(group_chars_into_spans(chars, kLetter)),
            Strings{"a b"});  // the space itself, none inserted
}

TEST(PdfCharGrouping, WhiteSpaceThatSplitsNoWord) {
  // A space of the line below (2.5 pt lower, a larger size) let in between the "l" and the "o" of
  // one word, and two spaces drawn over the glyph before them and taken back by the one after:
  // neither splits the word. A space with room of its own still does.
  types::RawChar below = glyph(' ', 104.5f, 697.5f, 2.5f, 12.0f);
  std::vector<types::RawChar> chars = {glyph('l', 100), below, glyph('o', 105), glyph('i', 110)};
  EXPECT_EQ(span_texts(group_chars_into_spans(chars, kLetter)), Strings{"loi"});
  chars = {glyph('R', 100), glyph(' ', 103.5f, 700, 2.0f), glyph(' ', 104.9f, 700, 2.0f),
           glyph('E', 105.1f)};
  EXPECT_EQ(span_texts(group_chars_into_spans(chars, kLetter)), Strings{"RE"});
  chars = {glyph('R', 100), glyph(' ', 105, 700, 2.0f), glyph('E', 107)};
  EXPECT_EQ(span_texts(group_chars_into_spans(chars, kLetter)), Strings{"R E"});
  // A wide space of another font in a narrow room (1.5 pt for its 6 pt) is still a word break.
  chars = {glyph('1', 100), glyph(' ', 105, 700, 6.0f), glyph('M', 106.5f)};
  EXPECT_EQ(span_texts(group_chars_into_spans(chars, kLetter)), Strings{"1 M"});
  // So is a space of another font set back inside the letter before it, however little room the
  // next letter leaves it (words and spaces placed one by one): the words stay apart.
  chars = {glyph('n', 100), glyph(' ', 104.1f, 700, 2.0f), glyph('D', 105.1f)};
  chars[1].font_name = "Times";
  const std::vector<types::TextSpan> spaced = group_chars_into_spans(chars, kLetter);
  EXPECT_EQ(span_texts(spaced), (Strings{"n", "D"}));
  ASSERT_FALSE(spaced.empty());
  EXPECT_EQ(spaced[0].char_positions.back().ch, U' ');  // the word before it ends with it
}

TEST(PdfCharGrouping, StyleBreaks) {
  struct Case {
    const char* name;
    void (*change)(types::RawChar&);
    std::size_t spans;
  };
  const Case cases[] = {
      {"size 10.5 joins", [](types::RawChar& c) { c.font_size = 10.5f; }, 1},
      {"size 10.6 splits", [](types::RawChar& c) { c.font_size = 10.6f; }, 2},
      {"other font", [](types::RawChar& c) { c.font_name = "Times"; }, 2},
      {"bold", [](types::RawChar& c) { c.bold = true; }, 2},
      {"italic", [](types::RawChar& c) { c.italic = true; }, 2},
      {"other mcid", [](types::RawChar& c) { c.mcid = 7; }, 2},
      {"colour alone does not split", [](types::RawChar& c) { c.color[0] = 1.0f; }, 1},
  };
  for (const Case& c : cases) {
    std::vector<types::RawChar> chars = {glyph('a', 100), glyph('b', 105)};
    c.change(chars[1]);
    EXPECT_EQ(group_chars_into_spans(chars, kLetter).size(), c.spans) << c.name;
  }
}

TEST(PdfCharGrouping, RightToLeftGroupIsReversedWithSpaceBox) {
  // Hebrew letters placed left to right on the page: alef at x 100, bet at 105, then gim at 112.
  const std::vector<types::RawChar> chars = {glyph(U'א', 100), glyph(U'ב', 105), glyph(U'ג', 112)};
  const std::vector<types::TextSpan> spans = group_chars_into_spans(chars, kLetter);
  ASSERT_EQ(spans.size(), 1U);
  EXPECT_EQ(spans[0].text, "ג בא");
  EXPECT_EQ(spans[0].direction, model::TextDirection::Rtl);
  EXPECT_EQ(spans[0].direction_origin, model::ValueOrigin::Reconstructed);
  ASSERT_EQ(spans[0].char_positions.size(), 4U);
  // The space starts at the right edge of bet (110) and is as wide as the gap (2).
  const model::BoundingBox space = spans[0].char_positions[1].bbox;
  EXPECT_FLOAT_EQ(space.x, 110.0f / 612.0f);
  EXPECT_FLOAT_EQ(space.width, 2.0f / 612.0f);
}

TEST(PdfCharGrouping, VerticalGroupIsTopToBottom) {
  std::vector<types::RawChar> chars;
  const char32_t letters[] = {'c', 'a', 'b'};
  const float tops[] = {680.0f, 700.0f, 690.0f};
  for (int idx = 0; idx < 3; ++idx) {
    types::RawChar ch = glyph(letters[idx], 300, tops[idx]);
    ch.rotation = 270.0f;
    ch.bbox = model::RawBox{300, tops[idx], 10, 10};
    chars.push_back(ch);
  }
  const std::vector<types::TextSpan> spans = group_chars_into_spans(chars, kLetter);
  ASSERT_EQ(spans.size(), 1U);
  EXPECT_EQ(spans[0].text, "abc");
  EXPECT_EQ(spans[0].direction, model::TextDirection::Ttb);
  EXPECT_EQ(spans[0].direction_origin, model::ValueOrigin::Observed);
}

// Vertical writing on a page read turned lies along a level line: it reads along it, as drawn,
// and stays written down; level text of the same glyphs is left to right.
TEST(PdfCharGrouping, VerticalWritingReadTurnedReadsAlongItsLine) {
  for (const bool written_down : {true, false}) {
    std::vector<types::RawChar> chars;
    const char32_t glyphs[] = {U'\u6625', U'\u306E', U'\u91CE'};
    for (int idx = 0; idx < 3; ++idx) {
      types::RawChar ch =
          glyph(glyphs[idx], 300.0f + 10.0f * static_cast<float>(idx), 700.0f, 10.0f);
      ch.vertical_writing = written_down;
      chars.push_back(ch);
    }
    const std::vector<types::TextSpan> spans = group_chars_into_spans(chars, kLetter);
    ASSERT_EQ(spans.size(), 1U);
    EXPECT_EQ(spans[0].text, "\u6625\u306E\u91CE");
    EXPECT_EQ(spans[0].direction,
              written_down ? model::TextDirection::Ttb : model::TextDirection::Ltr);
  }
}

TEST(PdfCharGrouping, TrimKeepsBoxAndDropsBlankGroups) {
  // "ab" and a trailing space 5 wide: the space is trimmed from text and positions, not from the box.
  const std::vector<types::RawChar> chars = {glyph('a', 100), glyph('b', 105), glyph(' ', 110)};
  const std::vector<types::TextSpan> spans = group_chars_into_spans(chars, kLetter);
  ASSERT_EQ(spans.size(), 1U);
  EXPECT_EQ(spans[0].text, "ab");
  EXPECT_EQ(spans[0].char_positions.size(), 2U);
  EXPECT_FLOAT_EQ(spans[0].bbox.width, 15.0f / 612.0f);
  // A group of white space alone gives nothing and does not disturb the next group.
  const std::vector<types::RawChar> blank = {glyph(' ', 100), glyph(' ', 105), glyph('z', 300)};
  EXPECT_EQ(span_texts(group_chars_into_spans(blank, kLetter)), Strings{"z"});
}

TEST(PdfCharGrouping, ColourAbsentWhenBytesAreZero) {
  struct Case {
    float r, g, b;
    std::optional<model::Color> expected;
  };
  const Case cases[] = {{0.002f, 0.0f, 0.0f, std::nullopt},
                        {0.0f, 0.0f, 0.0f, std::nullopt},
                        {1.0f, 0.5f, 0.0f, model::Color{255, 127, 0, 255}}};
  for (const Case& c : cases) {
    types::RawChar ch = glyph('a', 100);
    ch.color[0] = c.r;
    ch.color[1] = c.g;
    ch.color[2] = c.b;
    const std::vector<types::TextSpan> spans =
        group_chars_into_spans(std::vector<types::RawChar>{ch}, kLetter);
    ASSERT_EQ(spans.size(), 1U);
    EXPECT_EQ(spans[0].color, c.expected) << c.r;
  }
}

TEST(PdfCharGrouping, ToRawCharDropsControlsAndDecidesStyle) {
  engine::PageContent page;
  page.fonts = {engine::FontInfo{"ABCDEF+Roboto-Medium", 700, true, false, false},
                engine::FontInfo{"Plain", 600, true, false, false},
                engine::FontInfo{"BOLDAB+Arial", 400, false, false, false},
                engine::FontInfo{"Plain", 700, true, true, false}};
  const char32_t codes[] = {'a', 0x0D, 0x09, 0x0A, 0x85, 0x7F, 0x1F, 'b'};
  for (const char32_t code : codes) {
    engine::TextChar ch;
    ch.unicode = code;
    page.chars.push_back(ch);
  }
  std::vector<types::RawChar> raw = to_raw_chars(page);
  ASSERT_EQ(raw.size(), 4U);
  EXPECT_EQ(raw[1].ch, 0x09U);
  EXPECT_EQ(raw[2].ch, 0x0AU);

  struct Case {
    std::uint32_t font;
    const char* name;
    bool bold;
    bool italic;
  };
  const Case cases[] = {{0, "Roboto-Medium", false, false},  // a non-bold word vetoes weight 700
                        {1, "Plain", false, false},          // 600 is not bold on this path
                        {2, "Arial", true, false},  // the tag is part of what the rules see
                        {3, "Plain", true, true}};
  for (const Case& c : cases) {
    engine::TextChar ch;
    ch.unicode = 'x';
    ch.font = c.font;
    const std::optional<types::RawChar> converted = to_raw_char(page, ch);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->font_name, c.name);
    EXPECT_EQ(converted->bold, c.bold) << c.font;
    EXPECT_EQ(converted->italic, c.italic) << c.font;
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::pages::text::grouping
