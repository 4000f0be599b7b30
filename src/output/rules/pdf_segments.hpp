#pragma once
// Ruling segments from a page's stroked lines and rectangles.

#include <span>
#include <vector>

#include "output/rules/rule.hpp"

namespace kivo::output::rules::pdf_segments {

// One line or rectangle of a page, in the page's PDF user space (y upward). A rectangle is the box (x, y, width,
// height); a line runs from (x, y) to (x + width, y + height).
struct Drawing {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float line_width = 0.0f;  // stroke width in user-space units
  bool stroked = false;
};

// Segments in page units: one per stroked line of positive width, in order, then the four edges (bottom, top, left,
// right) of every stroked rectangle of positive width. Filled-only drawings and width-0 strokes give nothing.
std::vector<RuleSegment> extract_pdf_segments(std::span<const Drawing> lines,
                                              std::span<const Drawing> rects);

}  // namespace kivo::output::rules::pdf_segments
