#include "formats/pdf/engine/stacked_columns.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace kivo::formats::pdf::engine {
namespace {

// Upright glyphs of 10 pt, one per character, from (x, y) on: down a column (step_y -10) or along a
// line (step_x 10).
std::vector<TextChar> glyphs(std::u32string_view text, double x, double y, double step_x,
                             double step_y) {
  std::vector<TextChar> out;
  for (const char32_t ch : text) {
    TextChar c;
    c.unicode = ch;
    c.origin_x = x;
    c.origin_y = y;
    c.box = Box{x, y - 2.5, 10.0, 13.0};
    c.font_size = 10.0F;
    c.advance = 10.0F;
    out.push_back(c);
    x += step_x;
    y += step_y;
  }
  return out;
}

TEST(StackedColumns, UprightIdeographsOneBelowTheOtherReadDownTheirColumn) {
  std::vector<TextChar> chars = glyphs(U"第二条", 100.0, 700.0, 0.0, -10.0);
  // After one blank cell, a glyph of vertical writing (its box is its cell), then one more
  // ideograph.
  TextChar comma;
  comma.unicode = U'、';
  comma.origin_x = 105.0;
  comma.origin_y = 668.8;
  comma.box = Box{100.0, 658.8, 10.0, 10.0};
  comma.font_size = 10.0F;
  comma.advance = 10.0F;
  comma.rotation = -90.0F;
  chars.push_back(comma);
  const std::vector<TextChar> after = glyphs(U"項", 100.0, 650.0, 0.0, -10.0);
  chars.insert(chars.end(), after.begin(), after.end());
  read_stacked_glyphs_as_columns(chars);
  for (const TextChar& c : chars)
    EXPECT_FLOAT_EQ(c.rotation, -90.0F);
  // Each cell runs from 0.12 em below the baseline to 0.88 em above it; the origin is its top
  // middle.
  EXPECT_DOUBLE_EQ(chars[0].origin_x, 105.0);
  EXPECT_DOUBLE_EQ(chars[0].origin_y, 708.8);
  EXPECT_DOUBLE_EQ(chars[0].box.y, 698.8);
  EXPECT_DOUBLE_EQ(chars[0].box.height, 10.0);
  EXPECT_DOUBLE_EQ(chars[4].origin_y, 658.8);
}

TEST(StackedColumns, LinesShortRunsAndLatinLettersStayUpright) {
  const std::vector<std::vector<TextChar>> cases = {
      glyphs(U"第二条第一項", 100.0, 700.0, 10.0, 0.0),  // a line of horizontal writing
      glyphs(U"第二", 100.0, 700.0, 0.0, -10.0),         // two glyphs: too few for a column
      glyphs(U"STOP", 100.0, 700.0, 0.0, -10.0),         // Latin letters stacked in a sign
      glyphs(U"第二条", 100.0, 700.0, 0.0, -25.0),       // one-glyph rows with room between them
  };
  for (std::vector<TextChar> chars : cases) {
    read_stacked_glyphs_as_columns(chars);
    for (const TextChar& c : chars)
      EXPECT_FLOAT_EQ(c.rotation, 0.0F);
  }
}

TEST(StackedColumns, ColumnAfterOtherTextReadsDownItsColumn) {
  std::vector<TextChar> chars = glyphs(U"Page 1", 20.0, 760.0, 10.0, 0.0);
  const std::vector<TextChar> column = glyphs(U"第二条", 100.0, 700.0, 0.0, -10.0);
  chars.insert(chars.end(), column.begin(), column.end());
  read_stacked_glyphs_as_columns(chars);
  for (std::size_t idx = 0; idx < chars.size(); ++idx)
    EXPECT_FLOAT_EQ(chars[idx].rotation, idx < 6 ? 0.0F : -90.0F) << idx;
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
