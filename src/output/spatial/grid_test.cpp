/*
 * Checks the grid layout behind the spatial renderer with table-driven cases, each printing its
 * name on failure: column_count's automatic and requested widths, lay_out's row count and word
 * cells, and grid::render_page's finished lines. The column and row checks build WordShape values
 * directly. The render checks go through PlacedText values made by the text helper, so they also
 * cover merging, rulings, trimming and appended links.
 */
#include "output/spatial/grid.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/spatial/grid_layout.hpp"

namespace kivo::output::spatial {
namespace {

using grid_layout::WordShape;

TEST(SpatialGrid, AutomaticColumnCount) {
  struct Case {
    const char* name;
    std::vector<WordShape> words;
    std::size_t want;
  };
  // Worked ratios: 3 characters over width 0.1 is 30, below the floor, so 60. 161 over 2.0 is
  // 80.5, rounded half away from zero to 81. With ten qualifying words the 90th percentile lands
  // on the largest ratio, 99.
  const Case kCases[] = {
      {"single one-character word", {{0, 0, 0.5f, 1}}, 100},
      {"narrow words do not qualify", {{0, 0, 0.01f, 5}}, 100},
      {"ratio 30 gives the floor", {{0, 0, 0.1f, 3}}, 60},
      {"ratio 400 gives the ceiling", {{0, 0, 0.02f, 8}}, 250},
      {"ratio 80.5 rounds up", {{0, 0, 2.0f, 161}}, 81},
      {"ten ratios take the largest",
       {{0, 0, 1, 70},
        {0, 0, 1, 71},
        {0, 0, 1, 72},
        {0, 0, 1, 73},
        {0, 0, 1, 74},
        {0, 0, 1, 75},
        {0, 0, 1, 76},
        {0, 0, 1, 77},
        {0, 0, 1, 78},
        {0, 0, 1, 99}},
       99},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(grid_layout::column_count(0, c.words), c.want) << c.name;
  // A nonzero request ignores the words entirely, and a huge one is capped at kMaxColumns.
  EXPECT_EQ(grid_layout::column_count(37, {}), 37u);
  EXPECT_EQ(grid_layout::column_count(1'000'000'000, {}), grid_layout::kMaxColumns);
}

TEST(SpatialGrid, RowCount) {
  struct Case {
    const char* name;
    float word_y;
    std::vector<rules::RuleSegment> segments;
    std::size_t cols;
    float aspect;
    std::size_t want;
  };
  const Case kCases[] = {
      {"32-bit arithmetic gives 52, not 53", 1.0f, {}, 100, 1.0f, 52},
      {"content floor 0.1, then at least 10 rows", 0.0f, {}, 100, 1.0f, 10},
      {"at most 500 rows", 1.0f, {}, 250, 20.0f, 500},
      {"segments extend the content", 0.0f, {{0, 0, 1, 1}}, 100, 1.0f, 52},
      {"NaN aspect is the floor", 1.0f, {}, 100, std::numeric_limits<float>::quiet_NaN(), 10},
  };
  for (const Case& c : kCases) {
    // One two-character word per case, so only its y, the segments, cols and aspect move the row
    // count.
    const std::vector<WordShape> words = {{0.0f, c.word_y, 0.1f, 2}};
    EXPECT_EQ(grid_layout::lay_out(words, c.segments, c.cols, c.aspect).rows, c.want) << c.name;
  }
}

TEST(SpatialGrid, DesiredColumnsAndRows) {
  const std::vector<WordShape> words = {
      {0.5f, 0.0f, 0.01f, 1}, {1.0f, 0.02f, 0.01f, 1}, {0.0f, 1.0f, 0.01f, 1}};
  const grid_layout::CharGrid grid = grid_layout::lay_out(words, {}, 100, 1.0f);
  // A column is x times (cols - 1), rounded half away from zero: 0.5 * 99 = 49.5 gives 50, and 1.0
  // gives the last column, 99.
  EXPECT_EQ(grid.word_cols, (std::vector<std::size_t>{50, 99, 0}));
  ASSERT_EQ(grid.rows, 52u);
  // Rows follow the same rule with rows - 1: 0.02 * 51 = 1.02 lands in row 1, and y 1.0 in row 51,
  // the last.
  EXPECT_EQ(grid.word_rows, (std::vector<std::size_t>{0, 1, 51}));
}

placement::PlacedText text(std::string t, float x, float y,
                           std::optional<std::string> link = std::nullopt) {
  // Every test word is 0.01 wide and high with the last two fields false. A given link is what
  // render_page appends in angle brackets after the row.
  return {std::move(t), std::move(link), x, y, 0.01f, 0.01f, false, false};
}

// Worked case: at 20 columns, "World" at x 0.5 lands in column round(9.5) = 10, after five spaces.
// "x" at 0.1 would land in column 2, inside "abcdef", so it is pushed past that word with one
// space between.
TEST(SpatialGrid, RenderPage) {
  struct Case {
    const char* name;
    std::vector<placement::PlacedText> placed;
    std::vector<rules::RuleSegment> segments;
    std::vector<std::string> want;
  };
  // 20 columns (scale 19); with content down to y 1.0, 11 rows (scale 10), else 10 rows (scale 9).
  const Case kCases[] = {
      {"no words, no lines even with rulings", {}, {{0, 0.5f, 1, 0.5f}}, {}},
      {"columns kept", {text("Hello", 0, 0), text("World", 0.5f, 0)}, {}, {"Hello     World"}},
      {"blank rows vanish", {text("top", 0, 0), text("bottom", 0, 1.0f)}, {}, {"top", "bottom"}},
      {"same row shares a line", {text("a", 0, 0.5f), text("b", 0.5f, 0.52f)}, {}, {"a         b"}},
      {"word past the last column lengthens its row",
       {text("abcdefghij", 0.9f, 0)},
       {},
       {"                 abcdefghij"}},
      {"neighbours pushed apart", {text("abcdef", 0, 0), text("x", 0.1f, 0)}, {}, {"abcdef x"}},
      {"horizontal ruling between text rows",
       {text("top", 0, 0), text("bottom", 0, 1.0f)},
       {{0, 0.5f, 1, 0.5f}},
       {"top", "--------------------", "bottom"}},
      {"row with only a ruling keeps its leading spaces",
       {text("top", 0, 0), text("bottom", 0, 1.0f)},
       {{0.5f, 0.5f, 1, 0.5f}},
       {"top", "          ----------", "bottom"}},
      {"vertical ruling beside text",
       {text("top", 0, 0), text("bottom", 0, 1.0f)},
       {{0.5f, 0, 0.5f, 1}},
       {"top       |", "          |", "          |", "          |", "          |", "          |",
        "          |", "          |", "          |", "          |", "bottom    |"}},
      {"word written over a ruling replaces it",
       {text("top", 0.5f, 0), text("bottom", 0, 1.0f)},
       {{0.5f, 0, 0.5f, 1}},
       {"          top", "          |", "          |", "          |", "          |", "          |",
        "          |", "          |", "          |", "          |", "bottom    |"}},
      {"vertical ruling beyond the row's end lengthens the row",
       {text("top", 0, 0), text("bottom", 0, 1.0f)},
       {{1.5f, 0, 1.5f, 1}},
       {"top", "bottom"}},
      {"URLs appended once each, in order",
       {text("a", 0, 0, "A"), text("b", 0.3f, 0, "B"), text("c", 0.6f, 0, "A")},
       {},
       {"a     b    c  <A>  <B>"}},
      {"white-space-only row gives no line", {text("\u00A0", 0, 0), text("x", 0, 1.0f)}, {}, {"x"}},
  };
  // Requests 20 columns, so the grid width does not depend on the words; every case renders with
  // aspect 1.0.
  const SpatialOptions options{20, false};
  for (const Case& c : kCases) {
    EXPECT_EQ(grid::render_page(c.placed, c.segments, options, 1.0f), c.want) << c.name;
  }
}

}  // namespace
}  // namespace kivo::output::spatial
