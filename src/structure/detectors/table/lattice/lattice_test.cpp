#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "structure/detectors/table/lattice/detect.hpp"
#include "structure/detectors/table/lattice/headers.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::lattice {
namespace {

using edges::Edge;
using structure::testing::box;
using structure::testing::format_hint;
using structure::testing::text;

constexpr auto H = edges::EdgeOrientation::Horizontal;
constexpr auto V = edges::EdgeOrientation::Vertical;

// Full rules for a grid with the given row and column boundaries.
std::vector<Edge> rules(const std::vector<float>& rows, const std::vector<float>& cols) {
  std::vector<Edge> out;
  for (const float row : rows)
    out.push_back({row, cols.front(), cols.back(), H});
  for (const float col : cols)
    out.push_back({col, rows.front(), rows.back(), V});
  return out;
}

model::Primitive cell_text(std::string content, float x, float y, float width = 0.1f,
                           bool bold = false, std::string font = "Body") {
  model::Primitive primitive = text(std::move(content), box(x, y, width, 0.02f));
  primitive.text()->bold = bold;
  primitive.text()->font_name = std::move(font);
  return primitive;
}

// Display form of the hints: "index:kind", e.g. "0:Td(0,1)".
std::vector<std::string> shown(const std::vector<DetectedHint>& hints) {
  std::vector<std::string> out;
  for (const DetectedHint& hint : hints) {
    std::string line =
        std::to_string(hint.primitive_index) + ":" + model::to_string(hint.hint.kind);
    const auto* cell = hint.hint.kind.get_if<model::HintKind::TableCell>();
    if (cell != nullptr && (cell->rowspan != 1 || cell->colspan != 1))
      line += "x" + std::to_string(cell->rowspan) + "," + std::to_string(cell->colspan);
    out.push_back(std::move(line));
  }
  return out;
}

std::vector<DetectedHint> hints_for(const std::vector<Edge>& edges,
                                    const std::vector<model::Primitive>& primitives,
                                    float confidence = 0.85f) {
  return edges_to_hints(TableSettings{}, edges, primitives, confidence, false);
}

TEST(EdgesToHints, PlainAndHeaderRows) {
  const std::vector<Edge> grid = rules({0.1f, 0.2f, 0.3f}, {0.1f, 0.3f, 0.5f});
  const std::vector<model::Primitive> plain = {
      cell_text("a", 0.12f, 0.14f), cell_text("b", 0.32f, 0.14f), cell_text("c", 0.12f, 0.24f),
      cell_text("d", 0.32f, 0.24f)};
  const std::vector<DetectedHint> hints = hints_for(grid, plain);
  const std::vector<std::string> expected = {"0:Td(0,0)", "1:Td(0,1)", "2:Td(1,0)", "3:Td(1,1)"};
  EXPECT_EQ(shown(hints), expected);
  for (const DetectedHint& hint : hints) {
    EXPECT_EQ(hint.hint.source.detector(), "TableDetector");
    EXPECT_FLOAT_EQ(hint.hint.confidence, 0.85f);
  }

  std::vector<model::Primitive> bold_header = plain;
  bold_header[0].text()->bold = true;
  bold_header[1].text()->bold = true;
  const std::vector<DetectedHint> with_header = hints_for(grid, bold_header);
  ASSERT_EQ(with_header.size(), 4u);
  EXPECT_EQ(with_header[0].hint.kind, model::HintKind(model::HintKind::TableHeader{0}));
  EXPECT_EQ(with_header[1].hint.kind, model::HintKind(model::HintKind::TableHeader{1}));
  EXPECT_EQ(with_header[2].hint.kind, model::HintKind(model::HintKind::TableCell{1, 0, 1, 1}));

  // Same size and boldness, but a different most common font name in the first row.
  std::vector<model::Primitive> other_font = plain;
  other_font[0].text()->font_name = "Title";
  other_font[1].text()->font_name = "Title";
  EXPECT_TRUE(hints_for(grid, other_font)[1].hint.kind.is<model::HintKind::TableHeader>());

  // Larger first-row type.
  std::vector<model::Primitive> larger = plain;
  larger[0].text()->font_size = 12.0f;
  larger[1].text()->font_size = 12.0f;
  EXPECT_TRUE(hints_for(grid, larger)[0].hint.kind.is<model::HintKind::TableHeader>());

  EXPECT_FLOAT_EQ(hints_for(grid, plain, 1.5f)[0].hint.confidence, 1.0f);
}

TEST(EdgesToHints, TooFewCrossingsGiveNothing) {
  const std::vector<Edge> corner = {
      {0.1f, 0.1f, 0.5f, H}, {0.1f, 0.1f, 0.5f, V}, {0.5f, 0.1f, 0.3f, V}, {0.3f, 0.1f, 0.2f, H}};
  EXPECT_TRUE(hints_for(corner, {cell_text("a", 0.12f, 0.14f)}).empty());
}

TEST(EdgesToHints, TitleSpansEmptyNeighbours) {
  const std::vector<Edge> grid = rules({0.1f, 0.2f, 0.3f}, {0.1f, 0.3f, 0.5f, 0.7f});
  // A title as wide as the table, centred in the middle column of the first row.
  const std::vector<model::Primitive> titled = {
      cell_text("Quarterly figures", 0.1f, 0.14f, 0.6f), cell_text("a", 0.12f, 0.24f),
      cell_text("b", 0.32f, 0.24f), cell_text("c", 0.52f, 0.24f)};
  const std::vector<DetectedHint> spanned = hints_for(grid, titled);
  ASSERT_FALSE(spanned.empty());
  EXPECT_EQ(spanned[0].hint.kind, model::HintKind(model::HintKind::TableCell{0, 0, 1, 3}));

  std::vector<model::Primitive> last_taken = titled;
  last_taken.push_back(cell_text("note", 0.52f, 0.14f));
  const std::vector<DetectedHint> shorter = hints_for(grid, last_taken);
  ASSERT_FALSE(shorter.empty());
  EXPECT_EQ(shorter[0].hint.kind, model::HintKind(model::HintKind::TableCell{0, 0, 1, 2}));
}

// The left column is one merged cell over three rows (its row rules are drawn over the right
// column only). A label centred in it belongs to its first row and spans its rows; texts that fill
// each of its rows (rules drawn beside them, not between them) keep their own rows.
TEST(EdgesToHints, MergedCellHoldsACentredLabelAtItsTopLeft) {
  const std::vector<Edge> grid = {
      {0.1f, 0.1f, 0.5f, H}, {0.2f, 0.3f, 0.5f, H}, {0.3f, 0.3f, 0.5f, H}, {0.4f, 0.1f, 0.5f, H},
      {0.1f, 0.1f, 0.4f, V}, {0.3f, 0.1f, 0.4f, V}, {0.5f, 0.1f, 0.4f, V}};
  const std::vector<model::Primitive> centred = {
      cell_text("North", 0.12f, 0.24f), cell_text("10", 0.32f, 0.14f),
      cell_text("11", 0.32f, 0.24f), cell_text("12", 0.32f, 0.34f)};
  const std::vector<std::string> merged = {"0:Td(0,0)x3,1", "1:Td(0,1)", "2:Td(1,1)", "3:Td(2,1)"};
  EXPECT_EQ(shown(hints_for(grid, centred)), merged);

  const std::vector<model::Primitive> filled = {
      cell_text("a", 0.12f, 0.14f),  cell_text("10", 0.32f, 0.14f), cell_text("b", 0.12f, 0.24f),
      cell_text("11", 0.32f, 0.24f), cell_text("c", 0.12f, 0.34f),  cell_text("12", 0.32f, 0.34f)};
  const std::vector<std::string> own_rows = {"0:Td(0,0)", "1:Td(0,1)", "2:Td(1,0)",
                                             "3:Td(1,1)", "4:Td(2,0)", "5:Td(2,1)"};
  EXPECT_EQ(shown(hints_for(grid, filled)), own_rows);
}

// The box a plot is drawn in closes every cell of its grid; the plot's tick labels crowd into a
// few of those cells, a run of evenly stepping numbers down its side and one along a slanted axis
// at its foot. They are no table. (A table's values stand one a cell: see above.)
TEST(EdgesToHints, TickLabelsCrowdedInAPlotsBoxAreNoTable) {
  const std::vector<Edge> grid = rules({0.1f, 0.3f, 0.5f}, {0.1f, 0.3f, 0.5f});
  const std::vector<std::string> down = {"1.0", "0.8", "0.6", "0.4"};
  const std::vector<std::string> slanted = {"0.1", "0.2", "0.3", "0.4"};
  std::vector<model::Primitive> ticks;
  for (std::size_t k = 0; k < 4; ++k) {
    const auto step = static_cast<float>(k);
    ticks.push_back(cell_text(down[k], 0.12f, 0.12f + 0.06f * step, 0.03f));
    ticks.push_back(cell_text(slanted[k], 0.32f + 0.04f * step, 0.32f + 0.03f * step, 0.03f));
  }
  EXPECT_EQ(shown(hints_for(grid, ticks)), std::vector<std::string>{});
}

// A ruled grid is a table only when its texts fill two rows across two columns: one row or one
// column of text, or texts scattered one per row and column (a chart's labels between its grid
// lines), give no hints.
TEST(EdgesToHints, TextInOneRowColumnOrScatteredIsNoTable) {
  const std::vector<Edge> grid = rules({0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.3f, 0.5f, 0.7f});
  const std::vector<std::vector<model::Primitive>> no_tables = {
      {cell_text("a", 0.12f, 0.14f), cell_text("b", 0.32f, 0.14f), cell_text("c", 0.52f, 0.14f)},
      {cell_text("a", 0.12f, 0.14f), cell_text("b", 0.12f, 0.24f), cell_text("c", 0.12f, 0.34f)},
      {cell_text("80%", 0.12f, 0.14f), cell_text("55%", 0.32f, 0.24f),
       cell_text("30%", 0.52f, 0.34f)},
  };
  for (const std::vector<model::Primitive>& texts : no_tables)
    EXPECT_TRUE(hints_for(grid, texts).empty()) << texts.front().text()->content;
  // Two filled rows across two columns are a table, with an empty third row and column.
  const std::vector<DetectedHint> table =
      hints_for(grid, {cell_text("a", 0.12f, 0.14f), cell_text("b", 0.32f, 0.14f),
                       cell_text("c", 0.12f, 0.24f), cell_text("d", 0.32f, 0.24f)});
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[3].hint.kind, model::HintKind(model::HintKind::TableCell{1, 1, 1, 1}));
}

// A fine grid of rules, nearly all empty, whose rules run through the texts set on it (a patterned
// background, a chart's gridlines) is no table; the same sparse grid with each text whole in its
// cell (a form's empty grid with a few entries) is one.
TEST(EdgesToHints, SparseGridDrawnThroughItsTextsIsNoTable) {
  std::vector<float> lines;
  for (int k = 0; k <= 10; ++k)
    lines.push_back(0.1f + 0.05f * static_cast<float>(k));
  const std::vector<Edge> grid = rules(lines, lines);
  const auto texts = [](float width) {
    return std::vector<model::Primitive>{
        cell_text("Volunteers", 0.11f, 0.115f, width), cell_text("Trees", 0.36f, 0.115f, width),
        cell_text("Paths", 0.11f, 0.215f, width), cell_text("Plans", 0.36f, 0.215f, width)};
  };
  EXPECT_TRUE(hints_for(grid, texts(0.18f)).empty());
  const std::vector<std::string> whole = {"0:Td(0,0)", "1:Td(0,5)", "2:Td(2,0)", "3:Td(2,5)"};
  EXPECT_EQ(shown(hints_for(grid, texts(0.03f))), whole);
}

TEST(EdgesToHints, FormatHintedTextOccupiesItsCellButGetsNoHint) {
  const std::vector<Edge> grid = rules({0.1f, 0.2f, 0.3f}, {0.1f, 0.3f, 0.5f});
  // The first text reaches into the second column, whose cell holds a format-hinted text: no span.
  std::vector<model::Primitive> primitives = {
      cell_text("wide text", 0.12f, 0.14f, 0.3f), cell_text("b", 0.32f, 0.14f),
      cell_text("c", 0.12f, 0.24f), cell_text("d", 0.32f, 0.24f)};
  primitives[1].hints.push_back(format_hint());
  const std::vector<DetectedHint> hints = hints_for(grid, primitives);
  ASSERT_EQ(hints.size(), 3u);
  EXPECT_EQ(hints[0].primitive_index, 0u);
  EXPECT_EQ(hints[0].hint.kind, model::HintKind(model::HintKind::TableCell{0, 0, 1, 1}));
  EXPECT_EQ(hints[1].primitive_index, 2u);
}

TEST(MostCommon, CountsNamesByteForByte) {
  const std::vector<std::string_view> names = {"Arial", "Times", "arial", "Times"};
  EXPECT_EQ(headers::most_common(names), "Times");
  EXPECT_FALSE(headers::most_common(std::vector<std::string_view>{}));
}

}  // namespace
}  // namespace kivo::structure::detectors::table::lattice
