#pragma once
// Ruling lines of a page before and after snapping to the character grid.

#include <cstddef>
#include <variant>

namespace kivo::output::rules {

// One straight segment from (x1, y1) to (x2, y2). Extracted segments are in the page's PDF user space (y upward);
// normalised ones are in the unit frame of the page's words (x 0..1 from the left, y 0..1 from the top; values outside
// are allowed).
struct RuleSegment {
  float x1 = 0.0f;
  float y1 = 0.0f;
  float x2 = 0.0f;
  float y2 = 0.0f;

  bool operator==(const RuleSegment&) const = default;
};

// A rule snapped to the grid: horizontal on one row or vertical in one column, both ends included.
struct GridRule {
  struct Horizontal {
    float y = 0.0f;  // unrounded position in grid rows
    std::size_t row = 0;
    std::size_t col_start = 0;
    std::size_t col_end = 0;  // col_start < col_end
  };
  struct Vertical {
    float x = 0.0f;         // unrounded position in grid columns
    float y_top = 0.0f;     // unrounded row position of the upper end
    float y_bottom = 0.0f;  // unrounded row position of the lower end
    std::size_t col = 0;
    std::size_t row_start = 0;
    std::size_t row_end = 0;  // row_start < row_end
  };
  std::variant<Horizontal, Vertical> rule;
};

}  // namespace kivo::output::rules
