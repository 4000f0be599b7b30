#pragma once

#include <span>
#include <string>
#include <vector>

#include "model/primitives.hpp"
#include "structure/layout/page_columns.hpp"
#include "structure/visual_lines/visual_line.hpp"

namespace kivo::structure::visual_lines {

// Lines and rectangles taller than 0.02 and more than three times as tall as wide, in primitive order.
std::vector<VerticalBarrier> collect_vertical_barriers(
    std::span<const model::Primitive> primitives);

// Groups the page's non-blank text primitives into rows with grid columns; rows sorted by the y of their
// box (stable, total order). Empty when the page has no non-blank text. With `columns` (found over
// this list), a row never spans a column gutter: runs of different columns never share a row.
std::vector<VisualLine> group_visual_lines(std::span<const model::Primitive> primitives,
                                           const PageMetrics& metrics,
                                           const layout::PageColumns* columns = nullptr);

// The row as plain text on its character grid, trailing white space removed. Padding before one run is
// bounded (kMaxRenderPadding) so a run at an absurd column cannot exhaust memory.
std::string render_line(const VisualLine& line);

// Largest number of blanks render_line inserts before one run.
inline constexpr std::size_t kMaxRenderPadding = 4096;

}  // namespace kivo::structure::visual_lines
