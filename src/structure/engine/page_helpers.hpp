#pragma once

#include <span>

#include "model/primitives.hpp"
#include "structure/visual_lines/visual_line.hpp"

namespace kivo::structure::engine {

// Marks lone page numbers (1 to 3 ASCII digits after trimming) without hints whose box ends at or below
// y 0.88 with a heuristic PageFooter hint (confidence 0.8, detector "page_number").
void tag_page_numbers(std::span<model::Primitive> primitives);

// True when the rows' left edges form at least two well-populated clusters (>= 15 % of the rows each)
// of which two neighbours lie more than 0.15 apart. Fewer than four rows: false.
bool looks_like_multicolumn(std::span<const visual_lines::VisualLine> lines);

}  // namespace kivo::structure::engine
