#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::cells {

// Groups cells whose corners touch (within `tolerance`) into tables. A table is kept when it has at
// least `min_rows` rows and `min_columns` columns and the centre of some non-blank text lies inside
// its outer box (borders included). Ordered by top boundary, then left boundary.
std::vector<Table> group_into_tables(std::span<const CellRect> cells,
                                     std::span<const model::Primitive> primitives,
                                     std::size_t min_rows, float tolerance,
                                     std::size_t min_columns);

// The table group_into_tables gives for a complete grid of rules at positions `xs` and `ys` (every
// rule crossing every rule of the other direction, so every grid cell is closed and all cells touch),
// without building the cells: its boundaries, or nothing when it is too small or holds no text. Its
// `cells` list stays empty.
std::optional<Table> complete_grid_table(std::span<const float> xs, std::span<const float> ys,
                                         std::span<const model::Primitive> primitives,
                                         std::size_t min_rows, float tolerance,
                                         std::size_t min_columns);

}  // namespace kivo::structure::detectors::table::cells
