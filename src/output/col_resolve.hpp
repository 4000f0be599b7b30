#pragma once
// Column resolution for the character grids: keeps texts that share a grid row from overlapping.

#include <cstddef>
#include <span>
#include <vector>

namespace kivo::output::col_resolve {

// Resolved start column per item, in item order. Within each row, items in ascending desired column (ties by item
// index) keep their desired column unless that would start them less than one blank column after the end of their
// left neighbour; then they start exactly one column after it. Items never move left. The three lists must have the
// same length.
std::vector<std::size_t> resolve_cols(std::span<const std::size_t> rows,
                                      std::span<const std::size_t> desired,
                                      std::span<const std::size_t> widths);

}  // namespace kivo::output::col_resolve
