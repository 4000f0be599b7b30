#pragma once
// The records of ruled-table construction: cells found between rules, and tables as uniform grids
// of row and column boundaries (page fractions).

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace kivo::structure::detectors::table::cells {

// One cell between rules: left, top, right, bottom.
struct CellRect {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;

  bool operator==(const CellRect&) const = default;
};

struct GridCell {
  std::size_t row = 0;
  std::size_t col = 0;

  bool operator==(const GridCell&) const = default;
};

// A group of touching cells laid on a grid. Row r spans row_positions[r]..row_positions[r + 1];
// column c spans column_positions[c]..column_positions[c + 1]. Every row has every column; merged
// cells show only in `cells` (and later in the spans of the hints).
struct Table {
  std::vector<CellRect> cells;          // in construction order
  std::vector<float> row_positions;     // ascending; n rows have n + 1
  std::vector<float> column_positions;  // ascending; m columns have m + 1

  // The grid cell's box, or nothing when row or col is past the last row or column.
  std::optional<CellRect> cell_bounds(std::size_t row, std::size_t col) const;
  // The cell holding the point: left and top boundaries inclusive, right and bottom exclusive,
  // so a point on the right or bottom border is outside.
  std::optional<GridCell> cell_at(float x, float y) const;
  // The row or column holding the coordinate, by the same rule as cell_at.
  std::optional<std::size_t> row_at(float y) const;
  std::optional<std::size_t> column_at(float x) const;

  std::size_t row_count() const { return row_positions.empty() ? 0 : row_positions.size() - 1; }
  std::size_t column_count() const {
    return column_positions.empty() ? 0 : column_positions.size() - 1;
  }
};

// A text primitive placed in a table's grid cell.
struct TextAssignment {
  std::size_t primitive_index = 0;
  std::size_t row = 0;
  std::size_t col = 0;

  bool operator==(const TextAssignment&) const = default;
};

}  // namespace kivo::structure::detectors::table::cells
