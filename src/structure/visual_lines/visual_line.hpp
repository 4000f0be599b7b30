#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "model/geometry.hpp"
#include "model/primitives.hpp"

namespace kivo::structure::visual_lines {

// Typical character width of a page, used to lay text runs on a character grid.
struct PageMetrics {
  // Width of one character as a fraction of the page width; 0.0125 when the page has no measurable text.
  float char_width = 0.0125f;

  // Median (upper middle) of width / character count over the page's text primitives of positive width.
  static PageMetrics from_primitives(std::span<const model::Primitive> primitives);
};

// One text primitive placed on the page's character grid.
struct AlignedSpan {
  std::string text;                 // copy of the primitive's content, untrimmed
  std::size_t column = 0;           // grid column where the run starts
  std::size_t primitive_index = 0;  // index into the page's primitive list
  model::BoundingBox bbox;          // the primitive's box, page fractions
};

// One row of text runs that sit side by side at the same height.
struct VisualLine {
  std::vector<AlignedSpan> spans;  // at least one; sorted by x; columns strictly increasing
  std::vector<std::size_t>
      primitive_indices;    // spans' primitive indices in joining order (not re-sorted)
  model::BoundingBox bbox;  // union of the spans' boxes
};

// A vertical rule (tall thin line or rectangle) that keeps runs on either side of it in separate rows.
struct VerticalBarrier {
  float x = 0.0f;    // horizontal centre, page fractions
  float top = 0.0f;  // page fractions, y downward
  float bottom = 0.0f;
};

}  // namespace kivo::structure::visual_lines
