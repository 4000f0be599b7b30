#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/detectors/table/cells/assignment.hpp"
#include "structure/detectors/table/lattice/refine.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::lattice::refine {
namespace {

using structure::testing::box;
using structure::testing::text;

constexpr float kLine = 0.012f;  // text height

cells::Table grid(std::vector<float> rows, std::vector<float> cols) {
  cells::Table table;
  table.row_positions = std::move(rows);
  table.column_positions = std::move(cols);
  return table;
}

model::Primitive word(float x, float y, float width = 0.05f) {
  return text("W", box(x, y, width, kLine));
}

std::vector<cells::TextAssignment> assigned(const cells::Table& table,
                                            const std::vector<model::Primitive>& primitives) {
  return cells::assign_text_to_table(table, primitives);
}

TEST(RefineGrid, LinesAlignedAcrossColumnsBecomeRows) {
  struct Case {
    const char* what;
    std::vector<model::Primitive> body;  // texts of the second ruled row (y 0.13 .. 0.2)
    std::size_t rows;
  };
  const std::vector<Case> cases = {
      {"three lines across both columns",
       {word(0.11f, 0.135f), word(0.31f, 0.135f), word(0.11f, 0.155f), word(0.31f, 0.155f),
        word(0.11f, 0.175f), word(0.31f, 0.175f)},
       4},
      {"a second line in one column only is wrapped text",
       {word(0.11f, 0.135f), word(0.31f, 0.135f), word(0.31f, 0.155f), word(0.31f, 0.175f)},
       2},
      {"a line without text in the first column continues the line above",
       {word(0.11f, 0.135f), word(0.31f, 0.135f), word(0.31f, 0.155f), word(0.41f, 0.155f)},
       2},
      {"values centred between the lines of a label stand on no line of their own",
       {word(0.11f, 0.135f), word(0.31f, 0.145f), word(0.41f, 0.145f), word(0.11f, 0.155f)},
       2},
      {"a label and its description wrapped together go on in lower case",
       {text("Visual analog", box(0.11f, 0.135f, 0.08f, kLine)),
        text("A line of fixed length", box(0.31f, 0.135f, 0.15f, kLine)),
        text("scale (VAS)", box(0.11f, 0.155f, 0.07f, kLine)),
        text("and no words", box(0.31f, 0.155f, 0.08f, kLine))},
       2},
  };
  for (const Case& c : cases) {
    cells::Table table = grid({0.1f, 0.13f, 0.2f}, {0.1f, 0.3f, 0.4f, 0.5f});
    std::vector<model::Primitive> primitives = {word(0.11f, 0.11f), word(0.31f, 0.11f)};
    primitives.insert(primitives.end(), c.body.begin(), c.body.end());
    EXPECT_EQ(split_line_rows(table, assigned(table, primitives), primitives), c.rows > 2)
        << c.what;
    EXPECT_EQ(table.row_count(), c.rows) << c.what;
    // Every body line keeps a row of its own.
    if (c.rows > 2) {
      for (const cells::TextAssignment& a : assigned(table, primitives))
        EXPECT_EQ(a.row, a.primitive_index < 2 ? 0u : (a.primitive_index - 2) / 2 + 1) << c.what;
    }
  }
  // A record whose cell goes on in lower case after its first text starts a row all the same.
  cells::Table records = grid({0.1f, 0.13f, 0.2f}, {0.1f, 0.3f, 0.4f, 0.5f});
  const std::vector<model::Primitive> further = {
      word(0.11f, 0.11f),  word(0.31f, 0.11f),  word(0.11f, 0.135f),
      word(0.31f, 0.135f), word(0.11f, 0.155f), word(0.31f, 0.155f),
      text("of the year", box(0.37f, 0.155f, 0.02f, kLine))};
  EXPECT_TRUE(split_line_rows(records, assigned(records, further), further));
  EXPECT_EQ(records.row_count(), 3u);
  // The first row is never split: a header of two lines stays one row.
  cells::Table header = grid({0.1f, 0.15f, 0.2f}, {0.1f, 0.3f, 0.5f});
  const std::vector<model::Primitive> two_line_header = {word(0.11f, 0.105f), word(0.31f, 0.105f),
                                                         word(0.11f, 0.125f), word(0.31f, 0.125f),
                                                         word(0.11f, 0.16f),  word(0.31f, 0.16f)};
  EXPECT_FALSE(split_line_rows(header, assigned(header, two_line_header), two_line_header));
}

TEST(RefineGrid, AGroupLabelSetOffAboveItsRecordsIsARowOfItsOwn) {
  struct Case {
    const char* what;
    std::vector<model::Primitive> body;  // texts of the second ruled row (y 0.13 .. 0.25)
    std::vector<std::size_t> rows;       // the row of each body text after the split
  };
  const std::vector<Case> cases = {
      {"a label ending in a colon a blank line above two records of wrapped lines",
       {text("Fixed:", box(0.11f, 0.135f, 0.05f, kLine)), word(0.11f, 0.16f), word(0.31f, 0.16f),
        word(0.31f, 0.173f), word(0.11f, 0.2f), word(0.31f, 0.2f), word(0.31f, 0.213f)},
       {1, 2, 2, 2, 3, 3, 3}},
      {"a label over records whose labels stand indented",
       {word(0.11f, 0.135f), word(0.15f, 0.16f), word(0.31f, 0.16f), word(0.31f, 0.173f),
        word(0.15f, 0.2f), word(0.31f, 0.2f)},
       {1, 2, 2, 2, 3, 3}},
      {"a label a blank line above a record's label at its own edge goes on into it",
       {word(0.11f, 0.135f), word(0.11f, 0.16f), word(0.31f, 0.16f), word(0.31f, 0.173f)},
       {1, 1, 1, 1}},
      {"a label wrapped onto the line of its value stays one record",
       {word(0.11f, 0.135f), word(0.11f, 0.148f), word(0.31f, 0.148f), word(0.31f, 0.161f)},
       {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    cells::Table table = grid({0.1f, 0.13f, 0.25f}, {0.1f, 0.3f, 0.4f, 0.5f});
    std::vector<model::Primitive> primitives = {word(0.11f, 0.11f), word(0.31f, 0.11f)};
    primitives.insert(primitives.end(), c.body.begin(), c.body.end());
    split_line_rows(table, assigned(table, primitives), primitives);
    for (const cells::TextAssignment& a : assigned(table, primitives)) {
      if (a.primitive_index >= 2) {
        EXPECT_EQ(a.row, c.rows[a.primitive_index - 2]) << c.what << " text " << a.primitive_index;
      }
    }
    EXPECT_EQ(table.row_count(), c.rows.back() + 1) << c.what;
  }
}

TEST(RefineGrid, LinesLeavingTheKeyColumnEmptyStartNoRow) {
  // A ruled band of wrapped column heads over the body: each of its lines runs across two columns
  // but none holds a text in the key column, which the records below fill. It stays one row.
  cells::Table table = grid({0.1f, 0.13f, 0.2f, 0.23f}, {0.1f, 0.3f, 0.4f, 0.5f});
  const std::vector<model::Primitive> primitives = {
      word(0.11f, 0.11f), word(0.31f, 0.11f),                        // title row
      word(0.31f, 0.135f), word(0.41f, 0.135f), word(0.31f, 0.155f),  // heads, three lines
      word(0.41f, 0.155f), word(0.31f, 0.175f), word(0.41f, 0.175f),
      word(0.11f, 0.205f), word(0.31f, 0.205f), word(0.41f, 0.205f)};  // a record
  EXPECT_FALSE(split_line_rows(table, assigned(table, primitives), primitives));
  EXPECT_EQ(table.row_count(), 3u);
  // A band of records of figures whose labels the key column lacks splits by line all the same.
  cells::Table figures = grid({0.1f, 0.13f, 0.2f, 0.23f}, {0.1f, 0.3f, 0.4f, 0.5f});
  const std::vector<model::Primitive> values = {
      word(0.11f, 0.11f), word(0.31f, 0.11f),
      text("7", box(0.31f, 0.135f, 0.02f, kLine)), text("47.0", box(0.41f, 0.135f, 0.03f, kLine)),
      text("7", box(0.31f, 0.155f, 0.02f, kLine)), text("50.0", box(0.41f, 0.155f, 0.03f, kLine)),
      word(0.11f, 0.205f), word(0.31f, 0.205f), word(0.41f, 0.205f)};
  EXPECT_TRUE(split_line_rows(figures, assigned(figures, values), values));
  EXPECT_EQ(figures.row_count(), 4u);
}

// A case of texts set beside a two-column grid: whether they become a label column of its own.
struct LabelCase {
  const char* what;
  std::vector<model::Primitive> beside;
  bool added;
};

// Runs each case on a copy of `base` holding `cells_text`, and checks the column is added or not;
// an added column holds every text set beside the grid.
void expect_label_columns(const cells::Table& base,
                          const std::vector<model::Primitive>& cells_text,
                          const std::vector<LabelCase>& cases) {
  for (const LabelCase& c : cases) {
    cells::Table table = base;
    std::vector<model::Primitive> primitives = cells_text;
    primitives.insert(primitives.end(), c.beside.begin(), c.beside.end());
    const std::vector<cells::Table> page_tables = {base};
    EXPECT_EQ(add_label_column(table, assigned(table, primitives), page_tables, primitives),
              c.added)
        << c.what;
    EXPECT_EQ(table.column_count(), c.added ? 3u : 2u) << c.what;
    if (!c.added) continue;
    for (const cells::TextAssignment& a : assigned(table, primitives)) {
      if (a.primitive_index >= cells_text.size()) {
        EXPECT_EQ(a.col, 0u) << c.what;
      }
    }
  }
}

TEST(RefineGrid, RowLabelsBesideTheGridBecomeAColumn) {
  const cells::Table base = grid({0.1f, 0.12f, 0.14f, 0.16f}, {0.4f, 0.5f, 0.6f});
  std::vector<model::Primitive> cells_text;
  for (const float y : {0.103f, 0.123f, 0.143f}) {
    cells_text.push_back(word(0.41f, y));
    cells_text.push_back(word(0.51f, y));
  }
  const std::vector<LabelCase> cases = {
      {"one label in each body row", {word(0.15f, 0.123f, 0.1f), word(0.15f, 0.143f, 0.1f)}, true},
      {"a single label", {word(0.15f, 0.143f, 0.1f)}, false},
      {"lines of running text crossing the rows' rules",
       {word(0.05f, 0.113f, 0.3f), word(0.05f, 0.128f, 0.3f), word(0.05f, 0.143f, 0.3f)},
       false},
      {"labels beyond reach of the grid",
       {word(0.0f, 0.123f, 0.02f), word(0.0f, 0.143f, 0.02f)},
       false},
  };
  expect_label_columns(base, cells_text, cases);
}

TEST(RefineGrid, RowLabelsUnderTheirHeadBecomeAColumn) {
  // Two header rows, then three body rows.
  const cells::Table base = grid({0.1f, 0.12f, 0.14f, 0.16f, 0.18f, 0.2f}, {0.4f, 0.5f, 0.6f});
  std::vector<model::Primitive> cells_text = {word(0.41f, 0.103f), word(0.41f, 0.123f),
                                              word(0.51f, 0.123f)};
  for (const float y : {0.143f, 0.163f, 0.183f}) {
    cells_text.push_back(word(0.41f, y));
    cells_text.push_back(word(0.51f, y));
  }
  const std::vector<model::Primitive> labels = {
      word(0.15f, 0.143f, 0.1f), word(0.15f, 0.163f, 0.1f), word(0.15f, 0.183f, 0.1f)};
  const auto with = [&labels](std::vector<model::Primitive> more) {
    more.insert(more.begin(), labels.begin(), labels.end());
    return more;
  };
  const std::vector<LabelCase> cases = {
      {"a label in each body row", labels, true},
      {"the labels' head across the header rows", with({word(0.15f, 0.115f)}), true},
      {"two texts across rows", with({word(0.15f, 0.115f), word(0.22f, 0.115f)}), false},
      {"a text across the rows of labels", with({word(0.27f, 0.175f)}), false},
  };
  expect_label_columns(base, cells_text, cases);
}

TEST(RefineGrid, ThinEmptyBandsGoWideOnesStay) {
  // Rows: a thin empty band under the top rule, the header, an empty row of full height, a body
  // row. Columns: a thin empty band between doubled rules, then two columns.
  cells::Table table = grid({0.1f, 0.104f, 0.124f, 0.144f, 0.164f}, {0.1f, 0.104f, 0.3f, 0.5f});
  const std::vector<model::Primitive> primitives = {word(0.11f, 0.108f), word(0.31f, 0.108f),
                                                    word(0.11f, 0.148f), word(0.31f, 0.148f)};
  EXPECT_TRUE(drop_thin_empty_bands(table, assigned(table, primitives), primitives));
  EXPECT_EQ(table.row_positions, (std::vector<float>{0.104f, 0.124f, 0.144f, 0.164f}));
  EXPECT_EQ(table.column_positions, (std::vector<float>{0.104f, 0.3f, 0.5f}));
  // Nothing thin and empty is left.
  EXPECT_FALSE(drop_thin_empty_bands(table, assigned(table, primitives), primitives));
}

}  // namespace
}  // namespace kivo::structure::detectors::table::lattice::refine
