/*
 * Checks that order_by_table reads each native table whole, then the cells beside it, and leaves
 * cells above or below a table, or on a sheet without tables, in place. Each cell's text is made
 * from its position, so an expected order can be written as readable strings. The first test also
 * checks that the emission counters the cells held are handed out again in the new order. The last
 * test builds cells through emit_sheet_cell and reads the paragraph and continuation hints, shown
 * as "¶" and "+", that the reordering sets.
 */
#include "formats/xlsx/sheets/table_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kivo::formats::xlsx::sheets {
namespace {

using model::Primitive;
using types::CellPosition;
using types::SheetNativeMetadata;

// The two vectors stay parallel: positions[i] is the sheet position of cells[i], as order_by_table
// expects.
struct Sheet {
  std::vector<Primitive> cells;
  std::vector<CellPosition> positions;
};

// Cells named after their positions ("r1c2"), in row-major order, counters from 10 up.
Sheet cells_at(const std::vector<CellPosition>& positions) {
  Sheet sheet;
  // Starting at 10 keeps the reassigned counters apart from plain indices: after reordering, cell
  // idx must hold 10 + idx.
  uint64_t counter = 10;
  for (const CellPosition& position : positions) {
    Primitive cell;
    model::PrimitiveKind::Text text;
    text.content = "r" + std::to_string(position.first) + "c" + std::to_string(position.second);
    cell.kind = std::move(text);
    cell.emission_order = counter++;
    sheet.cells.push_back(std::move(cell));
    sheet.positions.push_back(position);
  }
  return sheet;
}

std::vector<std::string> contents(const std::vector<Primitive>& cells) {
  std::vector<std::string> out;
  for (const Primitive& cell : cells)
    out.push_back(cell.text()->content);
  return out;
}

TEST(XlsxTableOrder, EachTableIsReadWholeThenTheCellsBesideIt) {
  const struct {
    const char* name;
    // Each table reads as {first_row, first_col, last_row, last_col, header_rows}, so {0, 3, 1, 4,
    // 1} covers rows 0 to 1 and columns 3 to 4.
    std::vector<types::SheetNativeTable> tables;
    std::vector<CellPosition> positions;  // row-major, as a sheet is read
    std::vector<std::string> want;
  } cases[] = {
      {"two tables side by side on the same rows",
       {{0, 0, 1, 1, 1}, {0, 3, 1, 4, 1}},
       {{0, 0}, {0, 1}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {1, 3}, {1, 4}},
       {"r0c0", "r0c1", "r1c0", "r1c1", "r0c3", "r0c4", "r1c3", "r1c4"}},
      {"cells beside a table follow it, cells above and below keep their place",
       {{1, 0, 3, 1, 1}},
       {{0, 0}, {1, 0}, {1, 1}, {1, 3}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 3}, {3, 4}, {5, 0}},
       {"r0c0", "r1c0", "r1c1", "r2c0", "r2c1", "r3c0", "r3c1", "r1c3", "r3c3", "r3c4", "r5c0"}},
      {"overlapping row ranges form one band, read table by table",
       {{0, 0, 2, 0, 1}, {1, 2, 3, 2, 1}},
       {{0, 0}, {1, 0}, {1, 2}, {2, 0}, {2, 2}, {3, 2}},
       {"r0c0", "r1c0", "r2c0", "r1c2", "r2c2", "r3c2"}},
      {"a note read out of sheet order takes its place among the cells",
       {{0, 0, 1, 1, 1}},
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
       {"r0c0", "r0c1", "r1c0", "r1c1"}},
  };
  // In the second case the table covers rows 1 to 3, so r1c3, r3c3 and r3c4 move after r3c1. The
  // cells r0c0 and r5c0 lie outside that band and keep their places.
  for (const auto& c : cases) {
    SheetNativeMetadata metadata;
    metadata.tables = c.tables;
    const SheetContext context(metadata, 8, 8, 0);
    Sheet sheet = cells_at(c.positions);
    order_by_table(context, sheet.cells, sheet.positions);
    EXPECT_EQ(contents(sheet.cells), c.want) << c.name;
    // The counters the cells held are handed out again in the new order.
    for (size_t idx = 0; idx < sheet.cells.size(); ++idx)
      EXPECT_EQ(sheet.cells[idx].emission_order, 10 + idx) << c.name;
  }
}

TEST(XlsxTableOrder, ASheetWithoutTablesKeepsItsOrder) {
  const SheetNativeMetadata metadata;
  const SheetContext context(metadata, 4, 4, 0);
  // With no tables, positions given out of sheet order come back unchanged, r1c1 still first.
  Sheet sheet = cells_at({{1, 1}, {0, 0}});
  order_by_table(context, sheet.cells, sheet.positions);
  EXPECT_EQ(contents(sheet.cells), (std::vector<std::string>{"r1c1", "r0c0"}));
}

// Contents in their order, each preceded by "¶" when its cell opens a paragraph and followed by
// "+" when it continues the cell before it.
std::vector<std::string> lines(const std::vector<Primitive>& cells) {
  // The kind argument is used only for its type, which names the hint to look for.
  const auto has = [](const Primitive& cell, auto kind) {
    return std::any_of(cell.hints.begin(), cell.hints.end(),
                       [](const auto& hint) { return hint.kind.template is<decltype(kind)>(); });
  };
  std::vector<std::string> out;
  for (const Primitive& cell : cells) {
    out.push_back((has(cell, model::HintKind::Paragraph{}) ? "\u00b6" : "") + cell.text()->content +
                  (has(cell, model::HintKind::ContinuesPrevious{}) ? "+" : ""));
  }
  return out;
}

TEST(XlsxTableOrder, CellsBesideTablesOnOneRowReadAsOneLine) {
  const struct {
    const char* name;
    std::vector<CellPosition> positions;  // in emission order
    std::vector<std::string> want;
  } cases[] = {
      {"labels and values above, beside and below a table",
       {{0, 0},
        {0, 1},
        {1, 0},
        {1, 1},
        {1, 3},
        {1, 4},
        {2, 0},
        {2, 1},
        {2, 3},
        {2, 4},
        {3, 0},
        {3, 1},
        {3, 3},
        {3, 4},
        {5, 0},
        {6, 0},
        {6, 2},
        {7, 0}},
       {"\u00b6r0c0", "r0c1+", "r1c0", "r1c1", "r2c0", "r2c1", "r3c0", "r3c1", "\u00b6r1c3",
        "r1c4+", " ", "\u00b6r2c4", "\u00b6r3c3", "r3c4+", "\u00b6r5c0", "\u00b6r6c0", "r6c2+",
        "\u00b6r7c0"}},
      {"a value written out of sheet order still follows its label",
       {{1, 0}, {1, 3}, {2, 0}, {1, 4}},
       {"r1c0", "r2c0", "\u00b6r1c3", "r1c4+"}},
  };
  SheetNativeMetadata metadata;
  metadata.tables = {{1, 0, 3, 1, 1}};
  const SheetContext context(metadata, 8, 8, 0);
  for (const auto& c : cases) {
    std::vector<Primitive> cells;
    uint64_t counter = 0;
    for (const CellPosition& position : c.positions) {
      // The blank cell at row 2, column 3 takes no part in a paragraph, so r2c4 opens its own
      // paragraph instead of continuing. In contrast, r6c2 continues r6c0 although column 1 is
      // empty, because sharing the row is enough.
      const bool blank = position == CellPosition{2, 3};
      emit_sheet_cell(
          context, position.first, position.second,
          blank ? " "
                : "r" + std::to_string(position.first) + "c" + std::to_string(position.second),
          std::nullopt, cells, counter);
    }
    // The positions follow emission order, one per emitted cell. In the second case r1c4 is
    // emitted after r2c0, yet it still follows r1c3 as its continuation.
    order_by_table(context, cells, c.positions);
    EXPECT_EQ(lines(cells), c.want) << c.name;
  }
}

}  // namespace
}  // namespace kivo::formats::xlsx::sheets
