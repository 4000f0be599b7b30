#include "output/prim_spatial/tables.hpp"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "output/prim_spatial/text_ops.hpp"

namespace kivo::output::prim_spatial::tables {
namespace {

bool position_less(const blocks::CellPosition& a, const blocks::CellPosition& b) {
  return a.row != b.row ? a.row < b.row : a.col < b.col;
}

// Indices of the blocks sorted by (row, column), run order kept within one cell; empty when the
// run is in that order already (a sheet read row by row), which saves an index per cell.
std::vector<std::size_t> sorted_by_position(std::span<const blocks::Block> cell_blocks) {
  const bool in_order = std::is_sorted(cell_blocks.begin(), cell_blocks.end(),
                                       [](const blocks::Block& lhs, const blocks::Block& rhs) {
                                         return position_less(*lhs.cell, *rhs.cell);
                                       });
  if (in_order)
    return {};
  std::vector<std::size_t> order(cell_blocks.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t lhs, std::size_t rhs) {
    return position_less(*cell_blocks[lhs].cell, *cell_blocks[rhs].cell);
  });
  return order;
}

// The written columns: every column up to the largest in dense mode, else the occupied ones.
std::vector<std::uint32_t> grid_columns(std::span<const blocks::Block> cell_blocks, bool dense) {
  std::vector<std::uint32_t> columns;
  std::uint32_t max_col = 0;
  for (const blocks::Block& block : cell_blocks) {
    max_col = std::max(max_col, block.cell->col);
    if (!dense)
      columns.push_back(block.cell->col);
  }
  if (dense) {
    columns.resize(std::size_t{max_col} + 1);
    std::iota(columns.begin(), columns.end(), std::uint32_t{0});
    return columns;
  }
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  return columns;
}

std::size_t column_slot(const std::vector<std::uint32_t>& columns, std::uint32_t col) {
  return static_cast<std::size_t>(std::lower_bound(columns.begin(), columns.end(), col) -
                                  columns.begin());
}

// Adds empty rows until the last written row is `row` - 1 (dense mode only).
void fill_empty_rows(TableGrid& grid, std::uint32_t row) {
  std::uint32_t next = grid.rows.empty() ? 0 : grid.rows.back().row + 1;
  for (; next < row; ++next)
    grid.rows.push_back(GridRow{next, {}});
}

// A table row is one line: a line break in a cell is written "<br>" in Markdown and a space in
// plain text; Markdown also takes "|" for the border of its column and writes a bar "\|". The
// text stays in its cell and row either way.
bool needs_escape(std::string_view text, bool markdown) {
  return text.find_first_of(markdown ? "|\r\n" : "\r\n") != std::string_view::npos;
}

std::string escaped_cell(std::string_view text, bool markdown) {
  std::string cell;
  cell.reserve(text.size() + 8);
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '|' && markdown) {
      cell += "\\|";
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
        ++pos;
      cell += markdown ? "<br>" : " ";
    } else {
      cell += c;
    }
  }
  return cell;
}

// The cell as written: escaped when it must be.
std::size_t written_size(std::string_view text, bool markdown) {
  return needs_escape(text, markdown) ? escaped_cell(text, markdown).size() : text.size();
}

void write_row(const GridRow& row, std::span<const std::size_t> widths, bool markdown,
               std::string& out) {
  static const std::string kEmpty;
  if (markdown)
    out += "| ";
  for (std::size_t slot = 0; slot < widths.size(); ++slot) {
    if (slot > 0)
      out += " | ";
    const std::string& text = slot < row.cells.size() ? row.cells[slot] : kEmpty;
    if (needs_escape(text, markdown))
      text_ops::append_padded(out, escaped_cell(text, markdown), widths[slot]);
    else
      text_ops::append_padded(out, text, widths[slot]);
  }
  out += markdown ? " |\n" : "\n";
}

void write_rule(std::span<const std::size_t> widths, bool markdown, std::string& out) {
  if (markdown)
    out += "| ";
  for (std::size_t slot = 0; slot < widths.size(); ++slot) {
    if (slot > 0)
      out += markdown ? " | " : "-+-";
    out.append(widths[slot], '-');
  }
  out += markdown ? " |\n" : "\n";
}

}  // namespace

bool fits_dense(std::uint64_t rows, std::uint64_t cols, std::uint64_t cell_count) {
  if (rows != 0 && cols > kMaxDenseCells / rows)
    return false;  // also keeps the product from overflowing
  const std::uint64_t area = rows * cols;
  return area <= kMaxDenseCells &&
         area <= kDenseSlackCells + kDenseFactor * std::min(cell_count, kMaxDenseCells);
}

TableGrid build_table_grid(std::span<const blocks::Block> cell_blocks, bool emphasis) {
  TableGrid grid;
  if (cell_blocks.empty())
    return grid;
  std::uint64_t max_row = 0;
  std::uint64_t max_col = 0;
  for (const blocks::Block& block : cell_blocks) {
    max_row = std::max<std::uint64_t>(max_row, block.cell->row);
    max_col = std::max<std::uint64_t>(max_col, block.cell->col);
  }
  const bool dense = fits_dense(max_row + 1, max_col + 1, cell_blocks.size());
  grid.columns = grid_columns(cell_blocks, dense);
  const std::vector<std::size_t> order = sorted_by_position(cell_blocks);
  for (std::size_t position_idx = 0; position_idx < cell_blocks.size(); ++position_idx) {
    const blocks::Block& block = cell_blocks[order.empty() ? position_idx : order[position_idx]];
    const blocks::CellPosition position = *block.cell;
    if (grid.rows.empty() || grid.rows.back().row != position.row) {
      if (dense)
        fill_empty_rows(grid, position.row);
      grid.rows.push_back(GridRow{position.row, std::vector<std::string>(grid.columns.size())});
    }
    std::string& cell_text = grid.rows.back().cells[column_slot(grid.columns, position.col)];
    if (!cell_text.empty())
      cell_text += ' ';
    const std::string_view marker =
        !emphasis ? "" : (block.bold ? "**" : (block.italic ? "*" : ""));
    cell_text += marker;
    cell_text += block.text;
    cell_text += marker;
  }
  return grid;
}

void write_table(const TableGrid& grid, bool markdown, std::string& out) {
  std::vector<std::size_t> widths(grid.columns.size(), 3);
  for (const GridRow& row : grid.rows) {
    for (std::size_t slot = 0; slot < row.cells.size() && slot < widths.size(); ++slot) {
      widths[slot] = std::max(widths[slot],
                              std::min(written_size(row.cells[slot], markdown), kMaxPaddedWidth));
    }
  }
  for (std::size_t row_idx = 0; row_idx < grid.rows.size(); ++row_idx) {
    write_row(grid.rows[row_idx], widths, markdown, out);
    if (row_idx == 0)
      write_rule(widths, markdown, out);
  }
}

}  // namespace kivo::output::prim_spatial::tables
