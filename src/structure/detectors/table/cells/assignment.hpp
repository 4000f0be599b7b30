#pragma once

#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::cells {

// Places each non-blank text primitive in the table's grid cell that holds most of its characters'
// centres, or, without character boxes, its box centre; text outside the grid is left out, and so
// is a rule drawn in characters across two columns or more (model::is_text_rule). In primitive
// order, at most one entry per primitive.
std::vector<TextAssignment> assign_text_to_table(const Table& table,
                                                 std::span<const model::Primitive> primitives);

}  // namespace kivo::structure::detectors::table::cells
