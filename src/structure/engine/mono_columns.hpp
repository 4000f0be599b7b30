#pragma once
// Tables set in a monospaced font, each row one text run whose columns are parted only by spaces
// and dot leaders ("0.99 ......  800   880   960 1,040"). Every character of such a block stands on
// one grid of character places, and a column gap is a place that stays blank down the block's
// lines. The engine tries such runs parted at their block's column gaps (StructureEngine), as it
// tries runs with wide gaps, and keeps the parts only where a table takes them apart.

#include <cstddef>
#include <span>
#include <vector>

#include "model/primitives.hpp"

namespace kivo::structure::engine {

// For each primitive of `page`, its parts at the column gaps of the monospaced block it stands in;
// empty for a primitive left whole. A block is at least three monospaced runs of one pitch on one
// grid, a line apart (a blank line ends it). A column gap is a character place that text fills on
// at most one in eight of the block's lines (lines of only dashes, rules drawn in text, do not
// count), where at least two lines leave two places blank. A run is parted at each stretch of
// spaces and dot leaders that holds such a place, unless it is one space between two letters (a
// word gap); leaders (two dots or more) go with the gap, so no part keeps them. Each part keeps the
// run's font, style, hints and order.
std::vector<std::vector<model::Primitive>> parts_at_column_gaps(
    std::span<const model::Primitive> page);

}  // namespace kivo::structure::engine
