#pragma once
// Snaps unit-frame ruling segments to the rows and columns of a character grid.

#include <cstddef>
#include <span>
#include <vector>

#include "output/rules/rule.hpp"

namespace kivo::output::rules::snap {

// Horizontal and vertical rules, in segment order, for a grid of cols x rows cells. A segment shorter than half a
// cell both ways, diagonal, outside the grid, or covering fewer than two cells along its length is dropped; a rule
// reaching beyond the grid is cut at the last column or row. cols or rows 0 gives no rules.
std::vector<GridRule> snap_to_grid(std::span<const RuleSegment> segments, std::size_t cols,
                                   std::size_t rows);

}  // namespace kivo::output::rules::snap
