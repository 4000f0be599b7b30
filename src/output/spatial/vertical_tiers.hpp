#pragma once
// Vertical writing set in tiers: a page of Japanese or Chinese columns is often cut across into
// tiers, one above the other, each a block of columns read right to left, the tiers from the top
// down. Turned upright for the layout renderers, each column is a line and the tiers stand side by
// side; set as they stand, a line would hold a column of each tier. The tiers are stacked instead,
// the later ones below the first, so that every column of a tier is read before the next tier.

#include <cstdint>
#include <vector>

#include "output/rules/rule.hpp"
#include "output/spatial/page_chars.hpp"

namespace kivo::output::spatial::vertical_tiers {

// Where one tier stands in the turned page (the page turned upright, y upward) and where it moves.
struct Tier {
  float left = 0.0f;  // the tier's extent along the lines
  float right = 0.0f;
  float dx = 0.0f;  // the move: back to the first tier's start, down below the tiers before
  float dy = 0.0f;
};

// The tiers of a page read in vertical writing (`turns` non-zero quarter turns brought it upright
// and most of the characters that read along its turned lines are CJK), from the characters
// already turned: the bands between gutters no character of the lines crosses, at least 0.4 em
// wide (the median font size), each band at least 3 em long and 3 em across. Fewer than two
// tiers, or a band too small to be one: empty (most pages).
std::vector<Tier> find_tiers(const std::vector<PdfChar>& chars, std::uint8_t turns);

// Moves every character to its tier's place, by the centre of its box; a run laid flat (turned_run)
// moves whole, by its first character's (a header laid ahead of the first line stays over the
// first tier). Characters in a gutter stay where they are.
void stack_chars(std::vector<PdfChar>& chars, const std::vector<Tier>& tiers);

// Moves every ruling lying within one tier with it; a ruling lying within a gutter (the rule set
// between tiers) is dropped, one crossing a gutter stays as it is.
void stack_segments(std::vector<rules::RuleSegment>& segments, const std::vector<Tier>& tiers);

}  // namespace kivo::output::spatial::vertical_tiers
