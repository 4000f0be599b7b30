#pragma once

#include <span>
#include <vector>

#include "structure/layout/layout_types.hpp"

namespace kivo::structure::layout {

// Groups spans into lines by a sweep in (y, x) order: a span joins the current line when it overlaps it
// vertically by at least (1 - line_overlap_tolerance) of the smaller height and is not more than 5 mean
// span heights to the right of it. Lines come back sorted by y (stable, total order).
std::vector<TextLine> group_spans_into_lines(std::span<const TextSpan> spans,
                                             const LayoutSettings& settings);

}  // namespace kivo::structure::layout
