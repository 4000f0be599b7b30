#pragma once
// Moves horizontal rules off rows that hold text and re-attaches the ends of vertical rules.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "output/rules/rule.hpp"

namespace kivo::output::rules::adjust {

// Grid row index -> the largest unrounded row position of the texts placed on that row.
using TextRowMap = std::unordered_map<std::size_t, float>;

// A horizontal rule on a text row moves to the free neighbour row on its side of the text (the other side when that
// one is taken); it is dropped when it lies exactly at the text or both neighbours are taken or outside the grid.
// A vertical rule whose end lay within 0.501 rows of a kept horizontal rule follows that rule's final row; a vertical
// rule whose ends then meet or cross is removed. The kept rules keep their relative order.
std::vector<GridRule> adjust_rules(std::vector<GridRule> rules, const TextRowMap& text_rows,
                                   std::size_t rows);

}  // namespace kivo::output::rules::adjust
