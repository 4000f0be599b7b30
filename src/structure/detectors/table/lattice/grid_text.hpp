#pragma once
// Facts of a table grid's text that the steps fitting a grid to its text share.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::lattice::grid_text {

// The median height of the assigned texts' boxes; nothing when no text is assigned or the median
// is not positive.
std::optional<float> median_text_height(std::span<const cells::TextAssignment> assignments,
                                        std::span<const model::Primitive> primitives);

// True when the box's centre lies inside the table's outer box, borders included.
bool centre_inside(const cells::Table& table, const model::BoundingBox& box);

// The row between `rows` boundaries that holds the box (with `slack` to spare on each side), if
// any.
std::optional<std::size_t> row_holding(const std::vector<float>& rows,
                                       const model::BoundingBox& box, float slack);

// True for a non-blank text primitive without a format-derived hint: a text a table may hold.
bool table_text(const model::Primitive& primitive);

}  // namespace kivo::structure::detectors::table::lattice::grid_text
