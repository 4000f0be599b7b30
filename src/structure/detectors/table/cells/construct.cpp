/*
 * Builds cell rectangles from rule crossings. Crossing coordinates are clustered into sorted
 * distinct columns xs and rows ys, the crossings present are indexed by (row, col), and the rules
 * are joined into stretches per row and per column. Each crossing is then tried as a top-left
 * corner, scanning right for a second column and down for a second row, and the first rectangle
 * whose corners all exist and whose sides are covered is kept.
 */
#include "structure/detectors/table/cells/construct.hpp"

#include "structure/detectors/table/cells/spatial.hpp"

namespace kivo::structure::detectors::table::cells {

std::vector<CellRect> construct_cells(std::span<const intersections::Intersection> points,
                                      std::span<const edges::Edge> edges, bool relaxed,
                                      float tolerance, WorkBudget* budget) {
  // A rectangle needs four corners.
  if (points.size() < 4)
    return {};
  std::vector<float> point_xs;
  std::vector<float> point_ys;
  point_xs.reserve(points.size());
  point_ys.reserve(points.size());
  for (const intersections::Intersection& point : points) {
    point_xs.push_back(point.x);
    point_ys.push_back(point.y);
  }
  const std::vector<float> xs = unique_positions(point_xs, tolerance);
  const std::vector<float> ys = unique_positions(point_ys, tolerance);
  if (xs.size() < 2 || ys.size() < 2)
    return {};

  // The index and both span lists are keyed by positions in xs and ys, so horizontal[row] holds
  // the stretches lying on ys[row].
  const IntersectionIndex index = build_intersection_index(points, xs, ys, tolerance);
  const EdgeSpans horizontal =
      build_edge_spans(ys, edges, edges::EdgeOrientation::Horizontal, tolerance);
  const EdgeSpans vertical =
      build_edge_spans(xs, edges, edges::EdgeOrientation::Vertical, tolerance);

  std::vector<CellRect> cells;
  for (std::size_t row = 0; row + 1 < ys.size(); ++row) {
    for (std::size_t col = 0; col + 1 < xs.size(); ++col) {
      if (!index.contains(row, col))
        continue;
      bool found = false;
      // The nearest right corner is tried first, and for it the nearest lower row. The kept cell
      // is therefore the narrowest accepted one, and among those the shortest. Once a cell is
      // found, the break and found end both loops for this corner.
      for (std::size_t col2 = col + 1; col2 < xs.size() && !found; ++col2) {
        // Steps are spent on each corner pair and each rectangle before any check. On running out,
        // the partial cells are dropped.
        if (!spend(budget))
          return {};
        if (!index.contains(row, col2))
          continue;
        for (std::size_t row2 = row + 1; row2 < ys.size(); ++row2) {
          if (!spend(budget))
            return {};
          if (!index.contains(row2, col) || !index.contains(row2, col2))
            continue;
          const bool top = spans_cover(horizontal[row], xs[col], xs[col2], tolerance);
          const bool bottom = spans_cover(horizontal[row2], xs[col], xs[col2], tolerance);
          const bool left = spans_cover(vertical[col], ys[row], ys[row2], tolerance);
          const bool right = spans_cover(vertical[col2], ys[row], ys[row2], tolerance);
          // Relaxed mode accepts one pair of opposite sides. In the full grid this gives the same
          // 4 cells as strict mode.
          const bool accepted =
              relaxed ? (top && bottom) || (left && right) : top && bottom && left && right;
          if (accepted) {
            cells.push_back({xs[col], ys[row], xs[col2], ys[row2]});
            found = true;
            break;
          }
        }
      }
    }
  }
  return cells;
}

}  // namespace kivo::structure::detectors::table::cells
