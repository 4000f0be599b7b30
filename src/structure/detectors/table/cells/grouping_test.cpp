/*
 * Tests group_into_tables, which separates distant grids, joins grids touching at a corner and
 * rejects tables too small or without text. It also tests the Table helpers cell_bounds and
 * cell_at, and the way assign_text_to_table chooses a cell by character votes, by box centre and
 * on ties. Cells come from the grid helper and text from centred_text, whose box is centred on the
 * point given.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "structure/detectors/table/cells/assignment.hpp"
#include "structure/detectors/table/cells/grouping.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::cells {
namespace {

using structure::testing::box;
using structure::testing::text;

constexpr float kTol = 0.005f;

// A rows x cols grid of unit cells of size `step` with its top-left corner at (x, y).
std::vector<CellRect> grid(float x, float y, int rows, int cols, float step) {
  std::vector<CellRect> out;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const float x0 = x + step * static_cast<float>(col);
      const float y0 = y + step * static_cast<float>(row);
      out.push_back({x0, y0, x0 + step, y0 + step});
    }
  }
  return out;
}

// The text is a non-blank "v" in a box 0.02 wide and 0.01 high centred on (cx, cy).
model::Primitive centred_text(float cx, float cy) {
  return text("v", box(cx - 0.01f, cy - 0.005f, 0.02f, 0.01f));
}

TEST(GroupIntoTables, SeparatesJoinsAndRejects) {
  // Two 2 x 2 grids far apart, given bottom one first: two tables, top one first.
  std::vector<CellRect> two = grid(0.1f, 0.6f, 2, 2, 0.1f);
  const std::vector<CellRect> upper = grid(0.1f, 0.1f, 2, 2, 0.1f);
  two.insert(two.end(), upper.begin(), upper.end());
  const std::vector<model::Primitive> both_texts = {centred_text(0.15f, 0.65f),
                                                    centred_text(0.15f, 0.15f)};
  // Both tables need at least 2 rows and 2 columns, and each grid has its own text.
  const std::vector<Table> separate = group_into_tables(two, both_texts, 2, kTol, 2);
  ASSERT_EQ(separate.size(), 2u);
  EXPECT_EQ(separate[0].row_positions, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(separate[1].row_positions.front(), 0.6f);
  EXPECT_EQ(separate[1].cells.size(), 4u);

  // Grids touching at one corner: one table over the union of their positions.
  std::vector<CellRect> touching = grid(0.1f, 0.1f, 2, 2, 0.1f);
  const std::vector<CellRect> diagonal = grid(0.3f, 0.3f, 2, 2, 0.1f);
  touching.insert(touching.end(), diagonal.begin(), diagonal.end());
  const std::vector<Table> joined = group_into_tables(
      touching, std::vector<model::Primitive>{centred_text(0.15f, 0.15f)}, 2, kTol, 2);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].column_positions.size(), 5u);
  EXPECT_EQ(joined[0].row_positions.size(), 5u);
  EXPECT_EQ(joined[0].cells.size(), 8u);

  const std::vector<model::Primitive> inside = {centred_text(0.15f, 0.15f)};
  // A 1 x 3 grid has only two row positions, which fails min_rows 2.
  EXPECT_TRUE(group_into_tables(grid(0.1f, 0.1f, 1, 3, 0.1f), inside, 2, kTol, 2).empty())
      << "a single row is too few";
  EXPECT_EQ(group_into_tables(grid(0.1f, 0.1f, 2, 2, 0.1f), inside, 2, kTol, 2).size(), 1u);
  // The text centre (0.5, 0.5) lies outside the outer box 0.1 to 0.3.
  EXPECT_TRUE(group_into_tables(grid(0.1f, 0.1f, 2, 2, 0.1f),
                                std::vector<model::Primitive>{centred_text(0.5f, 0.5f)}, 2, kTol, 2)
                  .empty())
      << "no text inside (a frame around an image)";
  EXPECT_EQ(group_into_tables(grid(0.1f, 0.1f, 2, 2, 0.1f),
                              std::vector<model::Primitive>{centred_text(0.3f, 0.3f)}, 2, kTol, 2)
                .size(),
            1u)
      << "a text centre on the outer border keeps the table";
}

// Rows are bounded at 0.1, 0.2, 0.3 and columns at 0.1, 0.3, 0.5. The cells list stays empty
// because the assignment and geometry helpers read only the positions.
Table two_by_two() {
  Table table;
  table.row_positions = {0.1f, 0.2f, 0.3f};
  table.column_positions = {0.1f, 0.3f, 0.5f};
  return table;
}

TEST(TableGeometry, CellBoundsAndCellAt) {
  Table one;
  one.row_positions = {0.1f, 0.2f};
  one.column_positions = {0.1f, 0.4f};
  EXPECT_EQ(one.cell_bounds(0, 0), (CellRect{0.1f, 0.1f, 0.4f, 0.2f}));
  // A table with one row has no row 1, so the optional is empty.
  EXPECT_FALSE(one.cell_bounds(1, 0));
  const Table table = two_by_two();
  // A point on the top-left borders of cell (row 1, col 1) falls in that cell, so cells are
  // half-open on the right and bottom.
  EXPECT_EQ(table.cell_at(0.3f, 0.2f), (GridCell{1, 1})) << "left and top borders are inside";
  EXPECT_FALSE(table.cell_at(0.5f, 0.15f)) << "the right border is outside";
  EXPECT_FALSE(table.cell_at(0.2f, 0.3f)) << "the bottom border is outside";
}

TEST(AssignText, CharacterVotesThenCentre) {
  const Table table = two_by_two();
  // The box centre (x 0.35) lies in the second column; most characters lie in the first.
  model::Primitive straddling = text("abcdefgh", box(0.2f, 0.12f, 0.3f, 0.02f));
  std::vector<model::CharPosition> chars;
  for (int idx = 0; idx < 8; ++idx) {
    // Five characters left of x = 0.3, three right of it.
    chars.push_back({U'a', box(0.2f + 0.018f * static_cast<float>(idx), 0.12f, 0.01f, 0.02f)});
  }
  straddling.text()->char_positions = chars;
  model::Primitive no_chars = straddling;
  no_chars.text()->char_positions.reset();
  no_chars.bbox = box(0.25f, 0.22f, 0.2f, 0.02f);  // centre at x 0.35: second column
  // Expected results: index 0 goes by votes to (0, 0). Index 1 falls back to its box centre (0.35,
  // 0.23) and goes to (1, 1). The blank text, the text whose centre sits on the bottom border y
  // 0.3 and the rectangle get no entry.
  const std::vector<model::Primitive> primitives = {
      straddling,
      no_chars,
      text("  ", box(0.15f, 0.15f, 0.02f, 0.02f)),    // blank: skipped
      text("bottom", box(0.2f, 0.25f, 0.02f, 0.1f)),  // centre on the bottom border
      structure::testing::rectangle(box(0.1f, 0.1f, 0.1f, 0.1f)),
  };
  EXPECT_EQ(assign_text_to_table(table, primitives),
            (std::vector<TextAssignment>{{0, 0, 0}, {1, 1, 1}}));
}

// Each case splits four characters two and two between cells. The cell chosen is the first in
// row-then-column order, whatever order the characters come in.
TEST(AssignText, TiedVotesGoToTheFirstCellInRowOrder) {
  const Table table = two_by_two();
  // Character centres (x, y) in the order the run holds them; each case ties two cells.
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> centres;
    GridCell cell;
  };
  const std::vector<Case> cases = {
      {"second column read first", {{0.35f, 0.15f}, {0.4f, 0.15f}, {0.15f, 0.15f}, {0.2f, 0.15f}},
       {0, 0}},
      {"lower row read first", {{0.15f, 0.25f}, {0.2f, 0.25f}, {0.35f, 0.15f}, {0.4f, 0.15f}},
       {0, 1}},
  };
  for (const Case& c : cases) {
    model::Primitive run = text("abcd", box(0.12f, 0.12f, 0.3f, 0.16f));
    std::vector<model::CharPosition> chars;
    for (const auto& [cx, cy] : c.centres)
      chars.push_back({U'a', box(cx - 0.005f, cy - 0.01f, 0.01f, 0.02f)});
    run.text()->char_positions = chars;
    const std::vector<model::Primitive> primitives = {run};
    EXPECT_EQ(assign_text_to_table(table, primitives),
              (std::vector<TextAssignment>{{0, c.cell.row, c.cell.col}}))
        << c.name;
  }
}

}  // namespace
}  // namespace kivo::structure::detectors::table::cells
