#pragma once
// Reading order of a page's text boxes. With the default settings the page is cut into columns at
// wide gaps in the boxes' horizontal coverage, columns are read left to right, and inside a column
// the boxes form a chain in which each next box is the one nearest the current box by a mix of
// wasted area and vertical distance.

#include <cstddef>
#include <span>
#include <vector>

#include "structure/layout/layout_types.hpp"

namespace kivo::structure::layout::textbox {

// The boxes in reading order: as given for fewer than two; sorted by (y, x) when ordering_weight is
// absent; order_by_columns when it is >= 0; one whitespace-only chain over the page otherwise.
std::vector<TextBox> order_boxes(std::vector<TextBox> boxes, const LayoutSettings& settings);

// Columns left to right, each ordered by order_by_weighted_distance with ordering_weight clamped to
// 0..1 (absent counts as 0.5).
std::vector<TextBox> order_by_columns(std::vector<TextBox> boxes, const LayoutSettings& settings);

// The positions `indices` into `boxes` in reading order: sorted by (y, x), then, unless the weight
// is 1, chained from the first by the smallest score (1 - weight) x whitespace + weight x vertical
// centre distance; ties go to the box earlier in (y, x) order. Each position occurs once.
std::vector<std::size_t> order_by_weighted_distance(std::span<const std::size_t> indices,
                                                    std::span<const TextBox> boxes, float weight);

}  // namespace kivo::structure::layout::textbox
