#pragma once

#include <cstddef>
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

}  // namespace kivo::structure::detectors::table::cells
