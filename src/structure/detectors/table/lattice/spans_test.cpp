#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "structure/detectors/table/cells/assignment.hpp"
#include "structure/detectors/table/lattice/spans.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::lattice::spans {
namespace {

using structure::testing::box;
using structure::testing::text;

constexpr float kLine = 0.012f;  // text height

// Where a text starting at `y` in the second column (or the first), its cell above empty, is
// placed in a two-column grid whose rows are `rows`. Every other cell of the grid's rows from the
// second on holds a text, so only the cell above is free to span into. `drawn`: the grid's rows
// as rules draw them (`drawn_rows` when given: the others are boundaries set between lines of
// text); the rule under the second row's top runs across the second column only.
SpanEntry placed(const std::vector<float>& rows, float y, float height, bool first_column,
                 bool drawn, const std::optional<std::vector<float>>& drawn_rows = std::nullopt) {
  cells::Table table;
  table.row_positions = rows;
  table.column_positions = {0.1f, 0.3f, 0.5f};
  std::vector<model::Primitive> primitives = {
      text("probe", box(first_column ? 0.11f : 0.31f, y, 0.05f, height))};
  for (std::size_t row = 2; row + 1 < rows.size(); ++row) {
    const float top = rows[row] + 0.001f;
    primitives.push_back(text("left", box(0.11f, top, 0.05f, rows[row + 1] - top - 0.001f)));
    primitives.push_back(text("right", box(0.31f, top, 0.05f, rows[row + 1] - top - 0.001f)));
  }
  const std::vector<cells::TextAssignment> assignments =
      cells::assign_text_to_table(table, primitives);
  DrawnRows rules;
  rules.rows = drawn_rows.value_or(rows);
  rules.rules = {{rows[0], 0.1f, 0.5f}, {rows[1], 0.3f, 0.5f}};
  for (std::size_t row = 2; row < rows.size(); ++row)
    rules.rules.push_back({rows[row], 0.1f, 0.5f});
  const std::vector<SpanEntry> entries =
      span_entries(table, assignments, primitives, drawn ? &rules : nullptr, 0.002f);
  for (const SpanEntry& entry : entries) {
    if (entry.primitive_index == 0)
      return entry;
  }
  ADD_FAILURE() << "the probe text was not placed";
  return {};
}

TEST(SpanEntries, TextReachesOverADrawnRuleOnlyWithAQuarterOfItsHeight) {
  struct Case {
    const char* what;
    std::vector<float> rows;
    float y;
    float height;
    bool first_column;
    bool drawn;
    std::size_t row;
    std::uint32_t rowspan;
    std::optional<std::vector<float>> drawn_rows = std::nullopt;
  };
  const std::vector<float> grid = {0.10f, 0.13f, 0.16f, 0.19f};
  const std::vector<Case> cases = {
      {"a sliver over its row's rule stays in its row", grid, 0.129f, kLine, false, true, 1, 1},
      {"a third of the text over the rule spans the row above", grid, 0.126f, kLine, false, true,
       0, 2},
      {"no rule under the text at that level: the box reaches into the cell above", grid, 0.129f,
       kLine, true, true, 0, 2},
      {"a boundary the text placed is crossed as the box reaches it", grid, 0.129f, kLine, false,
       false, 0, 2},
      {"rows narrower than half the text hold no most of it", {0.10f, 0.13f, 0.135f, 0.16f, 0.19f},
       0.1285f, kLine, false, true, 0, 2},
      {"a boundary set between lines of a drawn row is crossed only with a quarter of the text",
       grid, 0.129f, kLine, false, true, 1, 1, std::vector<float>{0.10f, 0.16f, 0.19f}},
      {"a third of the text over such a boundary spans the line above", grid, 0.126f, kLine,
       false, true, 0, 2, std::vector<float>{0.10f, 0.16f, 0.19f}},
  };
  for (const Case& c : cases) {
    const SpanEntry entry = placed(c.rows, c.y, c.height, c.first_column, c.drawn, c.drawn_rows);
    EXPECT_EQ(entry.row, c.row) << c.what;
    EXPECT_EQ(entry.rowspan, c.rowspan) << c.what;
  }
}

}  // namespace
}  // namespace kivo::structure::detectors::table::lattice::spans
