#pragma once
// Left-margin helpers of the list detector.

#include <span>

#include "model/geometry.hpp"
#include "structure/layout/layout_types.hpp"

namespace kivo::structure::detectors::list {

// The most common left edge, in hundredths of the page (each x x 100 rounded half away from zero,
// NaN as 0), divided by 100; 0 for no items. Among equally common edges the smallest is taken.
float dominant_left_margin(std::span<const model::BoundingBox> items);
float dominant_box_left_margin(std::span<const layout::TextBox> boxes);

// Hundredths key of a left edge, as the margin helpers count it.
long left_edge_key(float x);

}  // namespace kivo::structure::detectors::list
