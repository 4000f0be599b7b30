#pragma once

#include <cstddef>
#include <span>

#include "structure/visual_lines/visual_line.hpp"

namespace kivo::structure::visual_lines {

// True when the rows hold a run of at least min_lines neighbouring rows with equal span counts (>= 2),
// and at least 60 % of the rows with the largest span count start their runs within `tolerance`
// (page fractions, inclusive) of the first such row's runs.
bool looks_like_table(std::span<const VisualLine> lines, std::size_t min_lines, float tolerance);

}  // namespace kivo::structure::visual_lines
