/*
 * Snaps unit-frame segments to a cols x rows grid. Coordinates are scaled to cells, each segment
 * is classed horizontal or vertical by its length in cells, its cross position becomes a row or
 * column index and its extent a span of cells; results outside the grid or covering one cell are
 * dropped.
 */
#include "output/rules/snap.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "output/spatial/layout_math.hpp"

namespace kivo::output::rules::snap {
namespace {

constexpr float kHalfCell = 0.5f;

struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
};

// Position v (in cells) on an axis of max_idx + 1 cells: its index, or nothing when nearest(v) is outside 0..max_idx.
std::optional<std::size_t> index_on_axis(float v, float max_idx, std::size_t count) {
  const float nearest = std::round(v);
  // Written as a negated test so that a NaN, which fails both comparisons, also returns nothing.
  if (!(nearest >= 0.0f && nearest <= max_idx))
    return std::nullopt;
  // The min keeps the index at most count - 1.
  return std::min(count - 1, spatial::layout_math::round_index(v));
}

// The cells covered from lo to hi (in cells) on an axis of max_idx + 1 cells, or nothing when outside or too short.
std::optional<Span> span_on_axis(float lo, float hi, float max_idx) {
  if (!std::isfinite(lo) || !std::isfinite(hi))
    return std::nullopt;
  // An end beyond the grid is cut by the min below rather than dropped: with max_idx 10, hi 30
  // ends at column 10.
  if (std::round(hi) < 0.0f || std::round(lo) > max_idx)
    return std::nullopt;
  const Span span{spatial::layout_math::round_index(lo),
                  spatial::layout_math::round_index(std::min(max_idx, std::round(hi)))};
  // Both ends rounding to one cell, as 4.6 and 5.2 do to 5, cover fewer than two cells and give no
  // rule.
  if (span.start >= span.end)
    return std::nullopt;
  return span;
}

}  // namespace

std::vector<GridRule> snap_to_grid(std::span<const RuleSegment> segments, std::size_t cols,
                                   std::size_t rows) {
  std::vector<GridRule> out;
  if (cols == 0 || rows == 0)
    return out;
  const float cmax = static_cast<float>(cols - 1);
  const float rmax = static_cast<float>(rows - 1);
  // The scale is at least 1, so with one column or row lengths are still measured in unit-frame
  // size and a full-width segment counts as 1 cell long.
  const float sx = std::max(cmax, 1.0f);
  const float sy = std::max(rmax, 1.0f);
  for (const RuleSegment& s : segments) {
    const float dx = std::fabs(s.x2 - s.x1) * sx;
    const float dy = std::fabs(s.y2 - s.y1) * sy;
    // A segment at least half a cell long both ways is diagonal, and one shorter both ways is too
    // short; neither branch takes them.
    if (dx >= kHalfCell && dy < kHalfCell) {
      // The unrounded midpoint is kept in the rule; an infinite or NaN coordinate makes it
      // non-finite and the segment is skipped.
      const float y = (s.y1 + s.y2) * 0.5f * sy;
      if (!std::isfinite(y))
        continue;
      const auto row = index_on_axis(y, rmax, rows);
      const auto span = span_on_axis(std::min(s.x1, s.x2) * sx, std::max(s.x1, s.x2) * sx, cmax);
      if (!row || !span)
        continue;
      out.push_back({GridRule::Horizontal{y, *row, span->start, span->end}});
    } else if (dx < kHalfCell && dy >= kHalfCell) {
      const float x = (s.x1 + s.x2) * 0.5f * sx;
      if (!std::isfinite(x))
        continue;
      const auto col = index_on_axis(x, cmax, cols);
      const float y_top = std::min(s.y1, s.y2) * sy;
      const float y_bottom = std::max(s.y1, s.y2) * sy;
      const auto span = span_on_axis(y_top, y_bottom, rmax);
      if (!col || !span)
        continue;
      out.push_back({GridRule::Vertical{x, y_top, y_bottom, *col, span->start, span->end}});
    }
  }
  return out;
}

}  // namespace kivo::output::rules::snap
