#pragma once
// Tables of the primitive renderer: a grid rebuilt from the cell coordinates of a run of cell
// blocks, and the text and Markdown layout shared with the tree renderers.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "output/prim_spatial/blocks.hpp"

namespace kivo::output::prim_spatial::tables {

// One written row: its source row index and one text per grid column, or no text at all for a
// row that holds nothing (written as empty cells).
struct GridRow {
  std::uint32_t row = 0;
  std::vector<std::string> cells;
};

// A table as it is written. Only cells that hold text are stored; empty rows carry no texts.
struct TableGrid {
  std::vector<std::uint32_t> columns;  // source column index of each written column, ascending
  std::vector<GridRow> rows;           // written rows, ascending by source row
};

// A table's rows x columns area is written in full, empty rows and columns included, only when
// it is at most kMaxDenseCells and at most kDenseSlackCells + kDenseFactor x its cell count.
// Otherwise only the rows and columns that hold text are written, so memory and output follow
// the content: one sheet value at the last row and column would span 1.7e10 cells, and many
// one-cell tables far down a sheet would each repeat a million empty rows.
inline constexpr std::uint64_t kMaxDenseCells = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kDenseSlackCells = 256;
inline constexpr std::uint64_t kDenseFactor = 16;

// Whether a rows x cols area holding `cell_count` cells is written with its empty rows and columns.
bool fits_dense(std::uint64_t rows, std::uint64_t cols, std::uint64_t cell_count);

// Grid of one run of cell blocks (each has a cell). Rows and columns run from 0 to the largest
// index named (compacted when fits_dense says no). Every block of a cell is kept: the texts
// of one cell are joined by a single space in run order. With `emphasis`, each block's text is
// written in the Markdown emphasis of its own style, bold ("**") winning over italic ("*");
// links are not written in cells.
TableGrid build_table_grid(std::span<const blocks::Block> cell_blocks, bool emphasis = false);

// Widest a single cell makes its column, in bytes. A longer cell is written whole and overflows
// its column, so that one very long cell does not pad every other row of the table to its length:
// the written table stays within a few times its cells' text.
inline constexpr std::size_t kMaxPaddedWidth = 100;

// Appends the grid: plain text ("a | b" rows, "---+---" under the first row; in a cell, a line
// break is written as a space) or Markdown ("| a | b |" rows, "| --- | --- |" under the first
// row; in a cell, "|" is written "\|" and a line break "<br>"). Column widths are the longest cell
// in bytes, at least 3 and at most kMaxPaddedWidth; cells are padded with spaces to that width
// counted in characters.
void write_table(const TableGrid& grid, bool markdown, std::string& out);

}  // namespace kivo::output::prim_spatial::tables
