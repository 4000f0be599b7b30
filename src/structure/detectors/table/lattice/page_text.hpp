#pragma once
// The page's own text among the lines a table's frame of rules encloses.

#include <cstddef>
#include <span>
#include <vector>

#include "structure/detectors/table/wrapped.hpp"

namespace kivo::structure::detectors::table::lattice::page_text {

// True when a band of lines (each its texts' extents, page fractions) is the page's text, not a
// table's: more than `header_lines` lines, mostly of one text each, among them lines of running
// text across most of the frame's `width` (paragraphs, whatever side heads with their codes set
// beside them the band holds).
bool running_text(std::span<const std::vector<wrapped::Extent>> lines, std::size_t header_lines,
                  float width);

}  // namespace kivo::structure::detectors::table::lattice::page_text
