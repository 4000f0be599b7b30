#pragma once
// Reading order of a page's characters: horizontal text line by line from the top down (corrected
// for a slight skew of the whole page), left to right within a line, then vertical text column by
// column, each column from the top down, the columns from the left (from the right where most of
// them read downward: vertical writing). Only orders: every character comes out exactly once.

#include <span>
#include <vector>

#include "formats/pdf/types.hpp"

namespace kivo::formats::pdf::pages::text::clustering {

// Pointers into `chars` in reading order; the same length as `chars`. Never fails.
std::vector<const types::RawChar*> cluster_chars_into_lines(std::span<const types::RawChar> chars);

// The ordering of horizontal characters alone (skew estimate, line cut, left to right).
std::vector<const types::RawChar*> order_horizontal_chars_by_line(
    std::span<const types::RawChar* const> chars);

// Median of the values (mean of the two middle ones for an even count); 0 for none.
float median_f32(std::span<const float> values);

// True when one of two characters read one after the other is set as a sub- or superscript of the
// other: it is at most 0.85 and at least 0.4 of the other's size, their baselines differ by at least 0.12 of the
// larger size, their boxes overlap vertically, and the later one starts where the earlier one
// ends (within 0.3 of the larger size). Such a pair shares a line.
bool is_script_pair(const types::RawChar& earlier, const types::RawChar& later) noexcept;

// True when the rotation, reduced into [0, 360), lies within 20 degrees of 90 or 270.
bool is_vertical_rotation(float rotation_deg) noexcept;

}  // namespace kivo::formats::pdf::pages::text::clustering
