#include "formats/pdf/pages/text/clustering.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace kivo::formats::pdf::pages::text::clustering {
namespace {

types::RawChar at(char32_t ch, float x, float y, float size = 10.0f, float rotation = 0.0f) {
  types::RawChar raw;
  raw.ch = ch;
  raw.bbox = model::RawBox{x, y - 2.0f, size * 0.5f, size};
  raw.origin_x = x;
  raw.origin_y = y;
  raw.font_size = size;
  raw.rotation = rotation;
  return raw;
}

// The characters of `text` from x on, each `step` after the one before, at baseline y.
std::vector<types::RawChar> word_at(std::string_view text, float x, float y, float size,
                                    float step) {
  std::vector<types::RawChar> out;
  for (const char ch : text) {
    out.push_back(at(static_cast<char32_t>(ch), x, y, size));
    out.back().advance = step;
    x += step;
  }
  return out;
}

std::string text_of(const std::vector<const types::RawChar*>& order) {
  std::string out;
  for (const types::RawChar* ch : order)
    out.push_back(static_cast<char>(ch->ch));
  return out;
}

TEST(PdfCharClustering, MedianExamples) {
  const float odd[] = {3.0f, 1.0f, 2.0f};
  const float even[] = {4.0f, 1.0f, 3.0f, 2.0f};
  EXPECT_EQ(median_f32(odd), 2.0f);
  EXPECT_EQ(median_f32(even), 2.5f);
  EXPECT_EQ(median_f32({}), 0.0f);
}

TEST(PdfCharClustering, VerticalBand) {
  struct Case {
    float rotation;
    bool vertical;
  };
  const Case cases[] = {{90.0f, true},   {70.0f, true},
                        {69.9f, false},  {270.0f, true},
                        {-90.0f, true},  {290.0f, true},
                        {180.0f, false}, {0.0f, false},
                        {450.0f, true},  {std::numeric_limits<float>::quiet_NaN(), false}};
  for (const Case& c : cases)
    EXPECT_EQ(is_vertical_rotation(c.rotation), c.vertical) << c.rotation;
}

TEST(PdfCharClustering, LinesTopDownLeftToRight) {
  // Input in scrambled order: second line first, right to left.
  const std::vector<types::RawChar> chars = {at('d', 30, 680), at('c', 20, 680), at('b', 20, 700),
                                             at('a', 10, 700)};
  EXPECT_EQ(text_of(cluster_chars_into_lines(chars)), "abcd");
}

TEST(PdfCharClustering, LineToleranceIsInclusiveAndUsesFlooredSize) {
  // 0.3 × 10 = 3: a drop of exactly 3 stays on the line (ordered by x), 3.1 starts a new line.
  EXPECT_EQ(text_of(cluster_chars_into_lines(
                std::vector<types::RawChar>{at('b', 20, 700), at('a', 10, 697)})),
            "ab");
  EXPECT_EQ(text_of(cluster_chars_into_lines(
                std::vector<types::RawChar>{at('b', 20, 700), at('a', 10, 696.9f)})),
            "ba");
  // Sizes below 1 count as 1: tolerance 0.3.
  EXPECT_EQ(text_of(cluster_chars_into_lines(
                std::vector<types::RawChar>{at('b', 20, 700, 0.5f), at('a', 10, 699.75f, 0.5f)})),
            "ab");
  EXPECT_EQ(text_of(cluster_chars_into_lines(
                std::vector<types::RawChar>{at('b', 20, 700, 0.5f), at('a', 10, 699.6f, 0.5f)})),
            "ba");
}

TEST(PdfCharClustering, AGlyphOverSeveralLinesChainsNoneOfThem) {
  // Two columns whose baselines fall between each other's (left 'a', 'b', 'c' at 600, 587 and
  // 574; right 'X', 'Y' at 585.3 and 575.3) and a 126 pt brace at 578.5: counted at its size, the
  // brace's tolerance (38 pt) ran the lines from 587 down into one, ordered by x across both
  // columns ("{bcXY"). Counted at twice its neighbour's size, it joins only the line it stands on.
  const std::vector<types::RawChar> chars = {
      at('{', 30, 578.5f, 126.0f), at('a', 55, 600),          at('b', 55, 587), at('c', 55, 574),
      at('X', 370, 585.3f, 9.0f),  at('Y', 370, 575.3f, 9.0f)};
  EXPECT_EQ(text_of(cluster_chars_into_lines(chars)), "abX{cY");
}

TEST(PdfCharClustering, TextBesideAFarLargerGlyphIsNoScript) {
  // A 9 pt line drawn right after a 126 pt brace, beside its end and 72 pt above its baseline,
  // was read as the brace's superscript, on the brace's line among the left column's letters.
  // Under 0.4 of the brace's size it is a line of its own; a 6 pt superscript of a 10 pt letter
  // still reads on its base's line.
  types::RawChar brace = at('{', 30, 578, 126.0f);
  brace.advance = 7.0f;
  brace.bbox = model::RawBox{30, 551, 7, 140};
  std::vector<types::RawChar> chars = {brace, at('x', 56, 650, 9.0f), at('y', 62, 650, 9.0f),
                                       at('a', 55, 576), at('b', 61, 576)};
  EXPECT_EQ(text_of(cluster_chars_into_lines(chars)), "xy{ab");
  types::RawChar base = at('m', 100, 500);
  base.advance = 8.0f;
  chars = {base, at('k', 108, 504, 6.0f), at('n', 200, 502)};
  EXPECT_EQ(text_of(cluster_chars_into_lines(chars)), "mkn");
}

TEST(PdfCharClustering, SkewCorrection) {
  // A line rising at 5 degrees: without correction the third character would start a line of
  // its own above the others; rotated back, all three share a line.
  const float rad = 5.0f * 0.017453292f;
  std::vector<types::RawChar> skewed;
  const char32_t letters[] = {'a', 'b', 'c', 'd'};
  for (int idx = 0; idx < 4; ++idx) {
    const float dist = 40.0f * static_cast<float>(idx);
    skewed.push_back(at(letters[idx], 100.0f + dist * std::cos(rad), 500.0f + dist * std::sin(rad),
                        10.0f, 4.0f + idx % 3));
  }
  // Rotations 4, 5, 6, 4: median 4.5 → corrected; the line stays one, read left to right.
  EXPECT_EQ(text_of(cluster_chars_into_lines(skewed)), "abcd");
  // Rotations 0, 0, 30: only two samples, no correction, so the rise splits the line.
  std::vector<types::RawChar> uncorrected = skewed;
  uncorrected[0].rotation = 0.0f;
  uncorrected[1].rotation = 0.0f;
  uncorrected[2].rotation = 30.0f;
  uncorrected[3].rotation = 30.0f;
  EXPECT_EQ(text_of(cluster_chars_into_lines(uncorrected)), "dcba");
}

TEST(PdfCharClustering, TextOnASlantBesideLevelTextIsReadAlongItsOwnAngle) {
  // Two level lines of body text and, beside them, more characters of a picture set on a slant of
  // 9.5 degrees (its glyphs turned with it): each group is read along its own angle, so the body
  // lines stay level and whole, and the slanted lines read as lines. Turned by the slant of the
  // picture, the body lines would run over each other.
  const std::string first = "abcdefghijklmnopqrstuvwxyz";
  const std::string second = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::vector<types::RawChar> chars = word_at(first, 40, 700, 10, 6);
  const std::vector<types::RawChar> next = word_at(second, 40, 688, 10, 6);
  chars.insert(chars.end(), next.begin(), next.end());
  const float rad = -9.5f * 0.017453292f;
  const std::string slanted[] = {"0123456789!#$%&*+-/<=>?@",
                                 "[]^_{|}~()'\"`,.:;01234567890123456789"};
  for (std::size_t line = 0; line < 2; ++line) {
    for (std::size_t idx = 0; idx < slanted[line].size(); ++idx) {
      const float dist = 4.0f * static_cast<float>(idx);
      const float down = 8.0f * static_cast<float>(line);
      chars.push_back(at(static_cast<char32_t>(slanted[line][idx]),
                         220.0f + dist * std::cos(rad) - down * std::sin(rad),
                         705.0f + dist * std::sin(rad) - down * std::cos(rad), 4.0f, -9.5f));
      chars.back().advance = 4.0f;
    }
  }
  const std::string order = text_of(cluster_chars_into_lines(chars));
  EXPECT_NE(order.find(first), std::string::npos) << order;
  EXPECT_NE(order.find(second), std::string::npos) << order;
  EXPECT_NE(order.find(slanted[0]), std::string::npos) << order;
  EXPECT_NE(order.find(slanted[1]), std::string::npos) << order;
  EXPECT_LT(order.find(first), order.find(second)) << order;
}

TEST(PdfCharClustering, SpreadLimitDisablesCorrection) {
  // Samples 0, 5, 10: median 5, spread 5 > 2: no correction, y decides alone.
  std::vector<types::RawChar> chars = {at('a', 10, 700, 10, 0), at('b', 60, 710, 10, 5),
                                       at('c', 110, 720, 10, 10)};
  EXPECT_EQ(text_of(cluster_chars_into_lines(chars)), "cba");
}

TEST(PdfCharClustering, OriginZeroFallsBackToBox) {
  types::RawChar a = at('a', 10, 700);
  a.origin_x = 0.0f;
  a.origin_y = 0.0f;
  a.bbox.x = 10.0f;
  a.bbox.y = 700.0f;
  // Placed at (10, 700) by its box, 'a' is on the line of 'b' and before it.
  EXPECT_EQ(text_of(cluster_chars_into_lines(std::vector<types::RawChar>{at('b', 20, 700), a})),
            "ab");
}

TEST(PdfCharClustering, VerticalColumnsComeLastTopDown) {
  const std::vector<types::RawChar> chars = {
      at('y', 300, 600, 10, 270),
      at('x', 300, 620, 10, 270),  // column at x = 300, read top down
      at('h', 10, 700),            // horizontal text first
      at('q', 200, 610, 10, 90),
      at('p', 201, 640, 10, 90),   // column at x ≈ 200, left of the other
      at('r', 10, 500, 10, 180)};  // upside down: horizontal
  EXPECT_EQ(text_of(cluster_chars_into_lines(chars)), "hrpqxy");
}

std::u32string u32_of(const std::vector<const types::RawChar*>& order) {
  std::u32string out;
  for (const types::RawChar* ch : order)
    out.push_back(ch->ch);
  return out;
}

TEST(PdfCharClustering, ScriptsMarksAndVerticalWriting) {
  struct Case {
    const char* name;
    std::vector<types::RawChar> chars;  // content order
    std::u32string want;
  };
  types::RawChar mark = at(U'\u0301', 15.03f, 700);  // zero-width, a little past the next letter
  mark.bbox.width = 0.0f;
  const Case cases[] = {
      // A superscript 5 pt up (beyond the line tolerance of 3) and a subscript 3 pt down, each 6 pt
      // against 10 pt, their boxes overlapping their base's: read on the base's line at their x.
      {"superscript", {at('H', 10, 700), at('2', 15, 705, 6), at('O', 18, 700)}, U"H2O"},
      {"subscript then more script",
       {at('x', 10, 700), at('1', 15, 697, 6), at('0', 18, 697, 6), at('y', 21, 700)},
       U"x10y"},
      {"smaller text on a line of its own is no script",
       {at('a', 10, 700), at('b', 40, 690, 6)},
       U"ab"},
      {"zero-width mark past the next letter's start",
       {at('e', 10, 700), mark, at('s', 15, 700)},
       U"e\u0301s"},
      {"vertical writing: columns from the right, each top down",
       {at('1', 400, 700, 10, -90), at('2', 400, 688, 10, -90), at('3', 370, 700, 10, -90),
        at('4', 370, 688, 10, -90)},
       U"1234"},
  };
  for (const Case& test_case : cases)
    EXPECT_EQ(u32_of(cluster_chars_into_lines(test_case.chars)), test_case.want) << test_case.name;
}

TEST(PdfCharClustering, BaselinesRunningOverEachOtherAreReadApart) {
  struct Case {
    const char* name;
    std::vector<std::vector<types::RawChar>> pieces;
    const char* expected;
  };
  const Case cases[] = {
      // A 6 pt line set 2 pt under an 18 pt heading's baseline, over the same width: within the
      // tolerance, but sorted together the letters of both interleave ("PUu seridb").
      {"small line under a heading",
       {word_at("Recordkeeping", 72, 700, 18, 9), word_at("Userid:CPM", 80, 698, 6, 3)},
       "RecordkeepingUserid:CPM"},
      // Words of one line set a little higher or lower, side by side, stay one line in x order.
      {"words side by side",
       {word_at("for", 150, 701, 10, 5), word_at("Keep", 100, 700, 10, 5),
        word_at("you", 200, 699, 10, 5)},
       "Keepforyou"},
      // A glyph drawn apart over a letter (an accent) is sorted into its line, and so is a letter
      // of another font set a little higher between two of one baseline.
      {"accent over a letter",
       {word_at("cafe", 100, 700, 10, 5), word_at("'", 111, 702, 10, 5)},
       "caf'e"},
      {"letter a little higher",
       {word_at("abcd", 79, 700, 9, 9), word_at("H", 115, 700.12f, 9, 6.5f),
        word_at("e", 121.5f, 700, 9, 9)},
       "abcdHe"},
      // A superscript and a subscript stacked after one base, both starting where it ends: the
      // scripts of one base stay on its line, each read whole, not interleaved or read apart.
      {"stacked scripts",
       {word_at("Sei x", 72, 700, 10, 5), word_at("2k", 97, 704, 7, 3.5f),
        word_at("ij", 97, 697.5f, 7, 3.5f), word_at("+y", 105, 700, 10, 5),
        word_at("n1", 115, 704, 7, 3.5f), word_at("m", 115, 697.5f, 7, 3.5f),
        word_at("und damit", 125, 700, 10, 5)},
       "Sei x2kij+yn1mund damit"},
      // Stacked scripts standing past a base's reach are read with none; in a script's size they
      // are still no line of their own.
      {"scripts past the reach",
       {word_at("Sei x", 72, 700, 10, 5), word_at("2k", 102, 702.5f, 7, 3.5f),
        word_at("ij", 102, 698, 7, 3.5f), word_at("+y", 112, 700, 10, 5)},
       "Sei x2ikj+y"},
  };
  for (const Case& c : cases) {
    std::vector<types::RawChar> chars;
    for (const std::vector<types::RawChar>& piece : c.pieces)
      chars.insert(chars.end(), piece.begin(), piece.end());
    EXPECT_EQ(text_of(cluster_chars_into_lines(chars)), c.expected) << c.name;
  }
}

TEST(PdfCharClustering, OutputIsAPermutation) {
  std::vector<types::RawChar> chars;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int idx = 0; idx < 200; ++idx) {
    const float x = static_cast<float>((idx * 37) % 500);
    const float y = static_cast<float>((idx * 53) % 700);
    const float rotation = idx % 7 == 0 ? 90.0f : idx % 11 == 0 ? nan : static_cast<float>(idx % 5);
    chars.push_back(at(static_cast<char32_t>(idx), idx % 13 == 0 ? nan : x, y,
                       idx % 3 == 0 ? nan : 9.0f, rotation));
  }
  std::vector<const types::RawChar*> order = cluster_chars_into_lines(chars);
  ASSERT_EQ(order.size(), chars.size());
  std::sort(order.begin(), order.end());
  EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
  EXPECT_TRUE(cluster_chars_into_lines({}).empty());
}

}  // namespace
}  // namespace kivo::formats::pdf::pages::text::clustering
