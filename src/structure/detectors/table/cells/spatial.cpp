/*
 * Provides the lookups behind cell construction. Coordinates are clustered into distinct
 * positions, crossings are mapped to grid indices, rules are collected into joined stretches per
 * grid line, and the stretches are tested for covering a segment. Every lookup goes through
 * nearby_index on sorted positions with one tolerance, so a coordinate lies on a position when it
 * is within tolerance of it.
 */
#include "structure/detectors/table/cells/spatial.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/number_text.hpp"

namespace kivo::structure::detectors::table::cells {
namespace {

// The first index whose value is not below value - tolerance, when that value lies within
// `tolerance` of `value`.
std::optional<std::size_t> nearby_index(std::span<const float> sorted, float value,
                                        float tolerance) {
  // Only the first position at or above value - tolerance is checked. When two positions both lie
  // within tolerance, the lower one wins. The negated <= also rejects NaN differences.
  const auto found =
      std::lower_bound(sorted.begin(), sorted.end(), value - tolerance, model::FloatTotalLess{});
  if (found == sorted.end() || !(std::fabs(*found - value) <= tolerance))
    return std::nullopt;
  return static_cast<std::size_t>(found - sorted.begin());
}

}  // namespace

// The sort is followed by a greedy pass. Each value joins the current cluster when it lies within
// tolerance of the cluster's running mean, not of its first value, so a cluster can drift upward.
// Output is ascending, with one mean per cluster; empty input gives empty output.
std::vector<float> unique_positions(std::span<const float> values, float tolerance) {
  std::vector<float> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end(), model::FloatTotalLess{});
  std::vector<float> out;
  if (sorted.empty())
    return out;
  float sum = sorted.front();
  std::size_t count = 1;
  for (std::size_t idx = 1; idx < sorted.size(); ++idx) {
    if (std::fabs(sorted[idx] - sum / static_cast<float>(count)) <= tolerance) {
      sum += sorted[idx];
      ++count;
      continue;
    }
    out.push_back(sum / static_cast<float>(count));
    sum = sorted[idx];
    count = 1;
  }
  out.push_back(sum / static_cast<float>(count));
  return out;
}

IntersectionIndex build_intersection_index(std::span<const intersections::Intersection> points,
                                           std::span<const float> xs, std::span<const float> ys,
                                           float tolerance) {
  IntersectionIndex index;
  // A crossing near no clustered position on either axis is left out of the index.
  for (const intersections::Intersection& point : points) {
    const std::optional<std::size_t> row = nearby_index(ys, point.y, tolerance);
    const std::optional<std::size_t> col = nearby_index(xs, point.x, tolerance);
    if (row && col)
      index.insert(*row, *col);
  }
  return index;
}

EdgeSpans build_edge_spans(std::span<const float> positions, std::span<const edges::Edge> edges,
                           edges::EdgeOrientation orientation, float tolerance) {
  // There is one list per position, indexed like positions. Rules of the other orientation, and
  // rules near no position, add nothing.
  EdgeSpans spans(positions.size());
  for (const edges::Edge& edge : edges) {
    if (edge.orientation != orientation)
      continue;
    if (const std::optional<std::size_t> idx = nearby_index(positions, edge.position, tolerance))
      spans[*idx].emplace_back(edge.start, edge.end);
  }
  for (auto& list : spans) {
    // A list with fewer than two stretches is already joined.
    if (list.size() < 2)
      continue;
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
      return model::float_total_less(a.first, b.first);
    });
    std::vector<std::pair<float, float>> joined;
    joined.push_back(list.front());
    for (std::size_t idx = 1; idx < list.size(); ++idx) {
      auto& run = joined.back();
      // A stretch joins the run when it starts within tolerance of the run's end. The max keeps a
      // stretch that lies inside the run from shortening it. After this pass the stretches are
      // sorted and separated by gaps larger than tolerance, which spans_cover relies on.
      if (run.second + tolerance >= list[idx].first) {
        run.second = std::max(run.second, list[idx].second);
      } else {
        joined.push_back(list[idx]);
      }
    }
    list = std::move(joined);
  }
  return spans;
}

bool spans_cover(const std::vector<std::pair<float, float>>& spans, float a, float b,
                 float tolerance) {
  // Endpoint order does not matter.
  const float low = std::min(a, b);
  const float high = std::max(a, b);
  // The stretches are sorted and separated by more than `tolerance`, and a and b are distinct grid
  // positions more than `tolerance` apart, so only the last stretch starting at or before
  // low + tolerance can cover the segment.
  const auto after = std::upper_bound(
      spans.begin(), spans.end(), low + tolerance,
      [](float value, const auto& span) { return model::float_total_less(value, span.first); });
  if (after == spans.begin())
    return false;
  const auto& span = *(after - 1);
  // For example, with stretches (0.1, 0.4), (0.5, 0.6) and a segment from 0.3 to 0.5, the
  // candidate is (0.1, 0.4). Because 0.4 < 0.495, the segment is not covered.
  return span.first <= low + tolerance && span.second >= high - tolerance;
}

}  // namespace kivo::structure::detectors::table::cells
