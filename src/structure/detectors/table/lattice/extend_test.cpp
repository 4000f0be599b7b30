/*
 * Exercises the grid extensions on one ruled grid of three rows and two columns whose cells each
 * hold a word or a figure. Each case builds a fresh grid and texts, assigns the texts to the grid,
 * calls the extension, and checks both its return value and the resulting row or column count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "structure/detectors/table/cells/assignment.hpp"
#include "structure/detectors/table/lattice/extend.hpp"
#include "structure/detectors/table/lattice/refine.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::lattice::extend {
namespace {

using structure::testing::box;
using structure::testing::text;

// Every text shares this height, so the median height is 0.012: add_row_below's slack is 0.003 and
// a total row's top may stand at most 0.012 under the bottom rule.
constexpr float kLine = 0.012f;  // text height

// A ruled grid of three rows (0.1 .. 0.19) and two columns (0.1 .. 0.5) with a word in each cell.
cells::Table grid() {
  cells::Table table;
  table.row_positions = {0.1f, 0.13f, 0.16f, 0.19f};
  table.column_positions = {0.1f, 0.3f, 0.5f};
  return table;
}

// Column 1 holds "12" in every body row, so it is a column of figures, and a total row must carry
// a figure there.
std::vector<model::Primitive> filled() {
  std::vector<model::Primitive> out;
  for (const float y : {0.11f, 0.14f, 0.17f}) {
    out.push_back(text("label", box(0.11f, y, 0.05f, kLine)));
    out.push_back(text("12", box(0.31f, y, 0.03f, kLine)));
  }
  return out;
}

TEST(ExtendGrid, RowUnderTheBottomRule) {
  struct Case {
    const char* what;
    std::vector<model::Primitive> under;
    bool added;
  };
  // Bottom rule 0.19: tops at 0.193 fall in 0.187..0.202, while 0.215 falls past it. The note runs
  // 0.11..0.41, past column 0's right rule plus slack (0.303), so it is refused.
  const std::vector<Case> cases = {
      {"a total row, one text a column",
       {text("Total", box(0.11f, 0.193f, 0.05f, kLine)), text("36", box(0.31f, 0.193f, 0.03f, kLine))},
       true},
      {"a note across the columns",
       {text("Figures are provisional, all of them.", box(0.11f, 0.193f, 0.3f, kLine))},
       false},
      {"one text only", {text("Total", box(0.11f, 0.193f, 0.05f, kLine))}, false},
      {"a row a line further down",
       {text("Total", box(0.11f, 0.215f, 0.05f, kLine)), text("36", box(0.31f, 0.215f, 0.03f, kLine))},
       false},
  };
  for (const Case& c : cases) {
    cells::Table table = grid();
    std::vector<model::Primitive> primitives = filled();
    primitives.insert(primitives.end(), c.under.begin(), c.under.end());
    // The added texts centre at 0.199, under this grid, so listing it among the page's tables
    // excludes none of them.
    const std::vector<cells::Table> tables = {table};
    EXPECT_EQ(add_row_below(table, cells::assign_text_to_table(table, primitives), tables,
                            primitives),
              c.added)
        << c.what;
    // The new bottom bound is the line's foot plus slack: 0.205 + 0.003 = 0.208.
    EXPECT_EQ(table.row_count(), c.added ? 4u : 3u) << c.what;
  }
}

TEST(ExtendGrid, ColumnBeyondTheLastRule) {
  cells::Table table = grid();
  std::vector<model::Primitive> primitives = filled();
  for (const float y : {0.11f, 0.14f, 0.17f})
    primitives.push_back(text("14", box(0.53f, y, 0.03f, kLine)));
  const std::vector<cells::Table> tables = {table};
  ASSERT_TRUE(refine::add_right_column(table, cells::assign_text_to_table(table, primitives),
                                       tables, primitives));
  EXPECT_EQ(table.column_count(), 3u);
  EXPECT_GT(table.column_positions.back(), 0.56f);
  // A note beside one row only is no column.
  cells::Table noted = grid();
  std::vector<model::Primitive> note = filled();
  note.push_back(text("revised", box(0.53f, 0.14f, 0.05f, kLine)));
  EXPECT_FALSE(refine::add_right_column(noted, cells::assign_text_to_table(noted, note), tables,
                                        note));
}

TEST(ExtendGrid, WhiteGapInsideARuledColumnPartsTwoColumns) {
  struct Case {
    const char* what;
    float second_left;  // left edge of the second figure of each row in column 1
    bool split;
  };
  // With "12" at 0.31..0.34, a left edge of 0.42 leaves a gap of 0.08, above 1.5 × 0.012. A left
  // edge of 0.345 leaves 0.005, below both the narrow limit (0.0054) and 0.6 × the median figure
  // character width (0.009).
  const std::vector<Case> cases = {
      {"figures parted by a wide gap", 0.42f, true},
      {"words of one line a space apart", 0.345f, false},
  };
  for (const Case& c : cases) {
    cells::Table table = grid();
    std::vector<model::Primitive> primitives = filled();
    for (const float y : {0.11f, 0.14f, 0.17f})
      primitives.push_back(text("1,022,490", box(c.second_left, y, 0.05f, kLine)));
    EXPECT_EQ(split_gapped_columns(table, cells::assign_text_to_table(table, primitives),
                                   primitives),
              c.split)
        << c.what;
    EXPECT_EQ(table.column_count(), c.split ? 3u : 2u) << c.what;
  }
}

}  // namespace
}  // namespace kivo::structure::detectors::table::lattice::extend
