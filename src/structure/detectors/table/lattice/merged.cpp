/*
 * Works out which ruled cells of a table span several grid rows or columns, where the texts inside
 * them belong, and how many texts a rule runs through. Each cell's sides are snapped to grid
 * positions to get a half-open block of grid cells, and a row-major owner map records which cell
 * covers each grid cell. placements uses that map to put texts of merged cells at the cell's
 * top-left with its extent; move_assignments and apply then write those placements back by
 * assignment index, so `placed` must come from placements over the same assignments.
 * texts_cut_by_rules builds its own owner map over every cell, merged or not.
 */
#include "structure/detectors/table/lattice/merged.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/number_text.hpp"

namespace kivo::structure::detectors::table::lattice::merged {
namespace {

// The index of the grid position within `tolerance` of `value`, if any.
std::optional<std::size_t> position_index(std::span<const float> positions, float value,
                                          float tolerance) {
  // Positions must be sorted by FloatTotalLess; only the first position at or above value -
  // tolerance is checked. Example: positions {10, 20, 30}, value 20.4, tolerance 1 finds 20, and
  // |20 - 20.4| = 0.4 gives index 1.
  const auto it = std::lower_bound(positions.begin(), positions.end(), value - tolerance,
                                   model::FloatTotalLess{});
  // The negated comparison also rejects a NaN difference.
  if (it == positions.end() || !(std::fabs(*it - value) <= tolerance))
    return std::nullopt;
  return static_cast<std::size_t>(it - positions.begin());
}

// Half-open block of grid rows [row0, row1) and columns [col0, col1).
struct Merged {
  std::size_t row0 = 0;
  std::size_t row1 = 0;  // past the last row
  std::size_t col0 = 0;
  std::size_t col1 = 0;  // past the last column
};

constexpr std::size_t kNoCell = static_cast<std::size_t>(-1);

// The grid rows and columns a cell between rules covers, or nothing when its sides do not stand
// on grid positions or it covers no grid cell.
std::optional<Merged> grid_span(const cells::Table& table, const cells::CellRect& cell,
                                float tolerance) {
  const auto row0 = position_index(table.row_positions, cell.y0, tolerance);
  const auto row1 = position_index(table.row_positions, cell.y1, tolerance);
  const auto col0 = position_index(table.column_positions, cell.x0, tolerance);
  const auto col1 = position_index(table.column_positions, cell.x1, tolerance);
  // Ends must lie after starts, so a cell of zero or reversed extent gives nothing. Ends past
  // row_count or column_count are rejected so owner indexing stays inside rows * cols.
  if (!row0 || !row1 || !col0 || !col1 || *row1 <= *row0 || *col1 <= *col0 ||
      *row1 > table.row_count() || *col1 > table.column_count()) {
    return std::nullopt;
  }
  return Merged{*row0, *row1, *col0, *col1};
}

// The cell (index into table.cells) covering each grid cell, row by row; kNoCell where no cell
// between rules covers it.
std::vector<std::size_t> cell_owners(const cells::Table& table, float tolerance) {
  const std::size_t rows = table.row_count();
  const std::size_t cols = table.column_count();
  // Where cells overlap, the later index in table.cells overwrites the earlier.
  std::vector<std::size_t> owner(rows * cols, kNoCell);
  for (std::size_t idx = 0; idx < table.cells.size(); ++idx) {
    const std::optional<Merged> span = grid_span(table, table.cells[idx], tolerance);
    if (!span)
      continue;
    for (std::size_t row = span->row0; row < span->row1; ++row) {
      for (std::size_t col = span->col0; col < span->col1; ++col)
        owner[row * cols + col] = idx;
    }
  }
  return owner;
}

}  // namespace

std::vector<Placement> placements(const cells::Table& table,
                                  std::span<const cells::TextAssignment> assignments,
                                  float tolerance) {
  const std::size_t rows = table.row_count();
  const std::size_t cols = table.column_count();
  std::vector<Merged> merged;
  for (const cells::CellRect& cell : table.cells) {
    const std::optional<Merged> span = grid_span(table, cell, tolerance);
    // A block of one row and one column is an ordinary cell and is not merged.
    if (span && (span->row1 - span->row0 > 1 || span->col1 - span->col0 > 1))
      merged.push_back(*span);
  }
  if (merged.empty())
    return {};
  // The merged cell covering each grid cell (cells of one table do not overlap).
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Holds indices into `merged`, not into table.cells.
  std::vector<std::size_t> owner(rows * cols, kNone);
  for (std::size_t idx = 0; idx < merged.size(); ++idx) {
    const Merged& cell = merged[idx];
    for (std::size_t row = cell.row0; row < cell.row1; ++row) {
      for (std::size_t col = cell.col0; col < cell.col1; ++col)
        owner[row * cols + col] = idx;
    }
  }
  // The grid rows and columns each merged cell's texts stand in.
  std::vector<std::vector<bool>> rows_used(merged.size());
  std::vector<std::vector<bool>> cols_used(merged.size());
  std::vector<Placement> out;
  for (std::size_t idx = 0; idx < assignments.size(); ++idx) {
    const cells::TextAssignment& assignment = assignments[idx];
    // Texts assigned outside the grid are never placed.
    if (assignment.row >= rows || assignment.col >= cols)
      continue;
    const std::size_t cell_idx = owner[assignment.row * cols + assignment.col];
    if (cell_idx == kNone)
      continue;
    const Merged& cell = merged[cell_idx];
    // Filled on the first text of a cell, so cells without texts keep empty vectors; those are
    // never read because no placement points at them.
    if (rows_used[cell_idx].empty()) {
      rows_used[cell_idx].assign(cell.row1 - cell.row0, false);
      cols_used[cell_idx].assign(cell.col1 - cell.col0, false);
    }
    rows_used[cell_idx][assignment.row - cell.row0] = true;
    cols_used[cell_idx][assignment.col - cell.col0] = true;
    // Placements are kept in assignment order.
    out.push_back({idx, cell.row0, cell.col0, cell.row1 - cell.row0, cell.col1 - cell.col0});
  }
  const auto all = [](const std::vector<bool>& used) {
    return std::all_of(used.begin(), used.end(), [](bool value) { return value; });
  };
  // Drops each placement whose spanned direction has text on every grid line. Example: a cell over
  // rows 2 to 4 with texts on rows 2, 3 and 4 is removed, so the texts stay on their rows; with
  // one text on row 3 only, the text is kept at row 2 with rowspan 3.
  std::erase_if(out, [&](const Placement& placement) {
    // Recomputing the owner is valid because every kept placement passed the range and owner
    // checks above.
    const std::size_t cell_idx =
        owner[assignments[placement.assignment].row * cols + assignments[placement.assignment].col];
    const bool rows_filled = placement.rowspan > 1 && all(rows_used[cell_idx]);
    const bool cols_filled = placement.colspan > 1 && all(cols_used[cell_idx]);
    return rows_filled || cols_filled;
  });
  return out;
}

void move_assignments(std::span<cells::TextAssignment> assignments,
                      std::span<const Placement> placed) {
  for (const Placement& placement : placed) {
    // Each placement's assignment must index into `assignments`.
    assignments[placement.assignment].row = placement.row;
    assignments[placement.assignment].col = placement.col;
  }
}

void apply(std::span<spans::SpanEntry> entries, std::span<const Placement> placed) {
  for (const Placement& placement : placed) {
    // Entries are indexed like the assignments; placements past their end are skipped.
    if (placement.assignment >= entries.size())
      continue;
    spans::SpanEntry& entry = entries[placement.assignment];
    entry.row = placement.row;
    entry.col = placement.col;
    entry.rowspan = model::saturating_narrow<std::uint32_t>(placement.rowspan);
    entry.colspan = model::saturating_narrow<std::uint32_t>(placement.colspan);
  }
}

std::size_t texts_cut_by_rules(const cells::Table& table,
                               std::span<const cells::TextAssignment> assignments,
                               std::span<const model::Primitive> primitives, float tolerance) {
  const std::size_t cols = table.column_count();
  const std::vector<std::size_t> owner = cell_owners(table, tolerance);
  const auto owner_at = [&](float x, float y) {
    const std::optional<cells::GridCell> cell = table.cell_at(x, y);
    // A point outside the grid, or in a grid cell no ruled cell covers, gives kNoCell, so apart
    // never counts it.
    return cell ? owner[cell->row * cols + cell->col] : kNoCell;
  };
  // Two points of one text lie in different cells: a rule stands between them.
  const auto apart = [&](float x0, float y0, float x1, float y1) {
    const std::size_t first = owner_at(x0, y0);
    const std::size_t second = owner_at(x1, y1);
    return first != kNoCell && second != kNoCell && first != second;
  };
  std::size_t cut = 0;
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.primitive_index >= primitives.size())
      continue;
    const model::Primitive& primitive = primitives[assignment.primitive_index];
    const model::BoundingBox& box = primitive.bbox;
    const float mid_x = box.x + box.width / 2.0f;
    const float mid_y = box.y + box.height / 2.0f;
    bool across = false;
    const auto* text = primitive.text();
    // With two or more character boxes, the centres of the first and last characters are the probe
    // points.
    if (text != nullptr && text->char_positions && text->char_positions->size() >= 2) {
      const model::BoundingBox& first = text->char_positions->front().bbox;
      const model::BoundingBox& last = text->char_positions->back().bbox;
      across = apart(first.x + first.width / 2.0f, first.y + first.height / 2.0f,
                     last.x + last.width / 2.0f, last.y + last.height / 2.0f);
    } else {
      // Without characters, the box's ends less half a line height each (the side bearings).
      const float inset = std::fmin(box.height / 2.0f, box.width / 4.0f);
      across = apart(box.x + inset, mid_y, box.x + box.width - inset, mid_y);
    }
    // Probes at a quarter and three quarters of the height catch a horizontal rule through the
    // text.
    const bool down = apart(mid_x, box.y + box.height / 4.0f, mid_x, box.y + box.height * 0.75f);
    // A text cut both ways still counts once.
    if (across || down)
      ++cut;
  }
  return cut;
}

}  // namespace kivo::structure::detectors::table::lattice::merged
