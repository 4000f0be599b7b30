#pragma once
// Maps ruling segments from page units into the unit frame of the page's words.

#include <span>
#include <vector>

#include "output/rules/rule.hpp"

namespace kivo::output::rules::normalize {

// x' = (x - min_x) / x_span and y' = 1 - (y - min_y) / y_span (y turned to run downward), in input order. A segment
// with a non-finite result is dropped; a span that is not a positive finite number gives an empty list.
std::vector<RuleSegment> normalize_segments(std::span<const RuleSegment> segments, float min_x,
                                            float min_y, float x_span, float y_span);

}  // namespace kivo::output::rules::normalize
