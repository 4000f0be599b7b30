#include "structure/detectors/table/figures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::figures {
namespace {

using structure::testing::box;
using structure::testing::text;

// An outline drawn with a stroke and no fill.
model::Primitive outline(float x, float y, float width, float height) {
  model::Primitive primitive;
  primitive.kind =
      model::primitive_kind::Rectangle{std::nullopt, std::nullopt, model::Color{0, 0, 0, 255}};
  primitive.bbox = box(x, y, width, height);
  return primitive;
}

// Two columns of eight labels, 0.05 apart, in a grid of three columns whose middle one is empty
// (the labels of a figure of connections, or a table with an empty column).
struct Page {
  std::vector<model::Primitive> primitives;
  std::vector<cells::TextAssignment> assignments;
  cells::Table table;
};

constexpr float kPitch = 0.05f;
constexpr std::size_t kRows = 8;

Page two_columns_of_labels() {
  Page page;
  page.table.column_positions = {0.1f, 0.2f, 0.6f, 0.7f};
  for (std::size_t row = 0; row <= kRows; ++row)
    page.table.row_positions.push_back(0.1f + kPitch * static_cast<float>(row));
  for (std::size_t row = 0; row < kRows; ++row) {
    const float y = 0.1f + kPitch * static_cast<float>(row) + 0.015f;
    for (const auto& [x, col] :
         {std::pair{0.11f, std::size_t{0}}, std::pair{0.61f, std::size_t{2}}}) {
      page.assignments.push_back({page.primitives.size(), row, col});
      page.primitives.push_back(text("w" + std::to_string(row), box(x, y, 0.06f, 0.02f)));
    }
  }
  return page;
}

// Row `from`'s middle to row `to`'s middle across the empty column, as a stroke's box.
model::Primitive connector(std::size_t from, std::size_t to) {
  const float top = 0.125f + kPitch * static_cast<float>(std::min(from, to));
  const float bottom = 0.125f + kPitch * static_cast<float>(std::max(from, to));
  return outline(0.2f, top, 0.4f, bottom - top);
}

TEST(InsideDrawnFigure, OutlinesThatCrossAreADrawingsNotCells) {
  struct Case {
    std::string name;
    std::vector<model::Primitive> outlines;
    bool figure;
  };
  // Each row joined to the rows two to five below it: 18 connectors for 16 labels.
  std::vector<model::Primitive> connectors;
  for (std::size_t reach = 2; reach <= 5; ++reach) {
    for (std::size_t row = 0; row + reach < kRows; ++row)
      connectors.push_back(connector(row, row + reach));
  }
  // A plot's few curves: five crossing outlines beside 16 labels.
  std::vector<model::Primitive> few;
  for (std::size_t row = 0; row + 3 < kRows; ++row)
    few.push_back(connector(row, row + 3));
  std::vector<model::Primitive> cell_outlines;
  for (std::size_t row = 0; row < kRows; ++row) {
    for (const float x : {0.1f, 0.6f})
      cell_outlines.push_back(outline(x, 0.1f + kPitch * static_cast<float>(row), 0.1f, kPitch));
  }
  // Each row framed across the table, the label columns framed down it: they cross as a plus.
  std::vector<model::Primitive> rows_and_columns;
  for (std::size_t row = 0; row < kRows; ++row)
    rows_and_columns.push_back(
        outline(0.1f, 0.1f + kPitch * static_cast<float>(row), 0.6f, kPitch));
  rows_and_columns.push_back(outline(0.1f, 0.1f, 0.1f, kPitch * kRows));
  rows_and_columns.push_back(outline(0.6f, 0.1f, 0.1f, kPitch * kRows));
  // Connectors that each run down from the first row nest, as a group's frames do.
  std::vector<model::Primitive> nested;
  for (std::size_t row = 1; row < kRows; ++row)
    nested.push_back(connector(0, row));
  const std::vector<Case> cases = {
      {"connectors crossing one another", connectors, true},
      {"two crossing connectors only", {connector(0, 3), connector(1, 4)}, false},
      {"a plot's few crossing curves", few, false},
      {"an outline round each cell", cell_outlines, false},
      {"rows and columns framed", rows_and_columns, false},
      {"nested connectors", nested, false},
  };
  for (const Case& test_case : cases) {
    Page page = two_columns_of_labels();
    page.primitives.insert(page.primitives.end(), test_case.outlines.begin(),
                           test_case.outlines.end());
    EXPECT_EQ(inside_drawn_figure(page.table, page.assignments, page.primitives, false),
              test_case.figure)
        << test_case.name;
  }
}

TEST(InsideDrawnFigure, FilledBoxesThatOverlapAreNoConnectors) {
  // Shading laid over shading (a highlighted band across shaded rows) overlaps as connectors do,
  // but a fill is no stroke of a drawing.
  Page page = two_columns_of_labels();
  for (std::size_t reach = 2; reach <= 5; ++reach) {
    for (std::size_t row = 0; row + reach < kRows; ++row) {
      model::Primitive shade = connector(row, row + reach);
      shade.kind = model::primitive_kind::Rectangle{std::nullopt, model::Color{200, 200, 200, 255},
                                                    std::nullopt};
      page.primitives.push_back(shade);
    }
  }
  EXPECT_FALSE(inside_drawn_figure(page.table, page.assignments, page.primitives, false));
}

// A filled box.
model::Primitive shade(float x, float y, float width, float height) {
  model::Primitive primitive;
  primitive.kind = model::primitive_kind::Rectangle{std::nullopt, model::Color{220, 230, 250, 255},
                                                    std::nullopt};
  primitive.bbox = box(x, y, width, height);
  return primitive;
}

TEST(TextsInOwnBoxes, TagsOfADrawingNotShadedCells) {
  // Three rows of tokens of varied widths set side by side, 0.02 high.
  struct Token {
    float x;
    float width;
  };
  const std::vector<std::vector<Token>> rows = {{{0.1f, 0.04f}, {0.15f, 0.1f}, {0.26f, 0.03f}},
                                                {{0.12f, 0.05f}, {0.18f, 0.03f}, {0.22f, 0.08f}},
                                                {{0.1f, 0.06f}, {0.17f, 0.04f}, {0.22f, 0.05f}}};
  const auto page = [&](bool own_boxes, bool cells, std::size_t row_count) {
    std::vector<model::Primitive> primitives;
    std::vector<cells::TextAssignment> assignments;
    for (std::size_t row = 0; row < row_count; ++row) {
      const float y = 0.1f + 0.04f * static_cast<float>(row);
      for (std::size_t col = 0; col < rows[row].size(); ++col) {
        const Token& token = rows[row][col];
        if (cells)  // a cell's shading, wider than a text's own box
          primitives.push_back(shade(token.x - 0.01f, y - 0.008f, token.width + 0.05f, 0.036f));
        if (own_boxes)
          primitives.push_back(shade(token.x - 0.005f, y - 0.004f, token.width + 0.01f, 0.028f));
        assignments.push_back({primitives.size(), row, col});
        primitives.push_back(text("t", box(token.x, y, token.width, 0.02f)));
      }
    }
    return std::pair{assignments, primitives};
  };
  struct Case {
    std::string name;
    bool own_boxes;
    bool cells;
    std::size_t rows;
    bool tags;
  };
  const std::vector<Case> cases = {
      {"each token in a box fitted to it", true, false, 3, true},
      {"texts in shaded cells as wide as their column", false, true, 3, false},
      {"texts' own backgrounds inside shaded cells", true, true, 3, false},
      {"three boxed texts only", true, false, 1, false},
      {"no boxes", false, false, 3, false},
  };
  for (const Case& test_case : cases) {
    const auto [assignments, primitives] =
        page(test_case.own_boxes, test_case.cells, test_case.rows);
    EXPECT_EQ(texts_in_own_boxes(assignments, primitives), test_case.tags) << test_case.name;
  }
}

}  // namespace
}  // namespace kivo::structure::detectors::table::figures
