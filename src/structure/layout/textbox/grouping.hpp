#pragma once
// Grouping of a page's lines into text boxes. Two lines link when they overlap horizontally by more
// than 30 % of the narrower width and lie vertically within the gap threshold g (half the median
// line height by default). Pages with fewer than 50 lines use a greedy column-then-split pass;
// larger pages link line pairs found through a bulk-loaded R-tree and take the transitive closure.

#include <cstddef>
#include <span>
#include <vector>

#include "structure/layout/layout_types.hpp"

namespace kivo::structure::layout::textbox {

// Pages with at least this many lines use the R-tree grouping.
inline constexpr std::size_t kRtreeMinLines = 50;

// Largest vertical gap inside a box: the median line height (upper middle for an even count) times
// box_gap_factor, plus 0.00001. 0 for no lines.
float box_gap_threshold(std::span<const TextLine> lines, const LayoutSettings& settings);

// Greedy grouping (pages under 50 lines): each line joins the first group, in creation order, whose
// horizontal extent it overlaps by more than 30 % of the narrower width; each group is then cut
// where the gap between vertical neighbours exceeds g. Boxes come group by group, top to bottom.
std::vector<TextBox> group_lines_greedy(std::span<const TextLine> lines,
                                        const LayoutSettings& settings);

// R-tree grouping (pages of 50 lines or more): links every pair of lines within g vertically that
// overlap horizontally by more than 30 % of the narrower width and boxes each connected set. Boxes
// come in the order of their first line.
std::vector<TextBox> group_lines_into_boxes_rtree(std::span<const TextLine> lines,
                                                  const LayoutSettings& settings);

// Disjoint-set forest over 0..n-1 with union by rank and full path compression.
class UnionFind {
 public:
  explicit UnionFind(std::size_t size);
  // Root of the element's set; points every element on the way directly at it.
  std::size_t find(std::size_t element);
  // Joins the sets of a and b: the lower-ranked root goes under the other; on equal ranks b's root
  // goes under a's, whose rank grows by one.
  void unite(std::size_t a, std::size_t b);

 private:
  std::vector<std::size_t> parent_;
  std::vector<std::size_t> rank_;
};

}  // namespace kivo::structure::layout::textbox
