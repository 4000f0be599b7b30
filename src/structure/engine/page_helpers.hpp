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

// True when at least four rows, and a quarter of all rows, hold two or more lines of running text
// side by side (blocks of spans at least 0.25 wide, apart by more than 0.02): a page of prose set
// in columns, whose rows pair unrelated lines.
bool looks_like_prose_columns(std::span<const visual_lines::VisualLine> lines);

}  // namespace kivo::structure::engine
