#include "structure/detectors/table/cells/types.hpp"

#include <algorithm>

#include "model/number_text.hpp"

namespace kivo::structure::detectors::table::cells {
namespace {

// The first band b with bounds[b] <= value < bounds[b + 1]. The boundaries are ascending and
// distinct, so the only candidate is the last boundary not above the value.
std::optional<std::size_t> band_of(const std::vector<float>& bounds, float value) {
  // Most values asked about lie outside the grid: no search for them.
  if (bounds.size() < 2 || !(value >= bounds.front() && value < bounds.back()))
    return std::nullopt;
  const auto after = std::upper_bound(bounds.begin(), bounds.end(), value, model::FloatTotalLess{});
  if (after == bounds.begin())
    return std::nullopt;
  const auto band = static_cast<std::size_t>(after - bounds.begin()) - 1;
  if (band + 1 >= bounds.size())
    return std::nullopt;
  if (bounds[band] <= value && value < bounds[band + 1])
    return band;
  return std::nullopt;
}

}  // namespace

std::optional<CellRect> Table::cell_bounds(std::size_t row, std::size_t col) const {
  if (row + 1 >= row_positions.size() || col + 1 >= column_positions.size())
    return std::nullopt;
  return CellRect{column_positions[col], row_positions[row], column_positions[col + 1],
                  row_positions[row + 1]};
}

std::optional<std::size_t> Table::row_at(float y) const {
  return band_of(row_positions, y);
}

std::optional<std::size_t> Table::column_at(float x) const {
  return band_of(column_positions, x);
}

std::optional<GridCell> Table::cell_at(float x, float y) const {
  const std::optional<std::size_t> row = row_at(y);
  if (!row)
    return std::nullopt;
  const std::optional<std::size_t> col = column_at(x);
  if (!col)
    return std::nullopt;
  return GridCell{*row, *col};
}

}  // namespace kivo::structure::detectors::table::cells
