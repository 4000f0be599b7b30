/*
 * Finds where horizontal and vertical rules cross. Verticals are sorted by position, so each
 * horizontal binary-searches the first one near its start and walks on until past its end, keeping
 * those whose span covers its position. The points are then sorted by (y, x) and thinned through a
 * hash grid of buckets `tolerance` wide, so the sort order decides which of several near points
 * stays.
 */
#include "structure/detectors/table/intersections.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "model/number_text.hpp"
#include "structure/detectors/table/buckets.hpp"

namespace kivo::structure::detectors::table::intersections {
namespace {

using edges::Edge;
using edges::EdgeOrientation;

BucketKey bucket_of(const Intersection& point, float tolerance) {
  return {bucket_coordinate(point.x, tolerance), bucket_coordinate(point.y, tolerance)};
}

// Keeps a point unless an already kept point lies within `tolerance` on both axes. Points near
// each other fall into neighbouring buckets, so each point probes the 3 x 3 buckets around it.
std::vector<Intersection> drop_near_duplicates(const std::vector<Intersection>& points,
                                               float tolerance) {
  std::vector<Intersection> kept;
  std::unordered_map<BucketKey, std::vector<std::size_t>, BucketHash> buckets;
  for (const Intersection& point : points) {
    const BucketKey key = bucket_of(point, tolerance);
    bool near = false;
    for (int dx = -1; dx <= 1 && !near; ++dx) {
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        const auto found = buckets.find({bucket_step(key.qx, dx), bucket_step(key.qy, dy)});
        if (found == buckets.end())
          continue;
        for (const std::size_t kept_idx : found->second) {
          if (std::fabs(kept[kept_idx].x - point.x) <= tolerance &&
              std::fabs(kept[kept_idx].y - point.y) <= tolerance) {
            near = true;
            break;
          }
        }
      }
    }
    if (near)
      continue;
    // Only kept points enter the buckets, so a dropped point hides nothing: with tolerance 1, B at
    // 0.8 from A is dropped, yet C at 0.8 from B and 1.6 from A stays.
    buckets[key].push_back(kept.size());
    kept.push_back(point);
  }
  return kept;
}

}  // namespace

std::vector<Intersection> find_intersections(std::span<const Edge> edges, float tolerance,
                                             WorkBudget* budget) {
  std::vector<const Edge*> verticals;
  for (const Edge& edge : edges) {
    if (edge.orientation == EdgeOrientation::Vertical)
      verticals.push_back(&edge);
  }
  // The lower_bound below needs the verticals ordered by the same comparison it uses.
  std::stable_sort(verticals.begin(), verticals.end(), [](const Edge* a, const Edge* b) {
    return model::float_total_less(a->position, b->position);
  });

  std::vector<Intersection> points;
  for (const Edge& horizontal : edges) {
    if (horizontal.orientation != EdgeOrientation::Horizontal)
      continue;
    // Starting at the first vertical at or past `start - tolerance` skips every one wholly left of
    // the horizontal; the loop ends at the first past `end + tolerance`.
    auto it = std::lower_bound(verticals.begin(), verticals.end(), horizontal.start - tolerance,
                               [](const Edge* vertical, float value) {
                                 return model::float_total_less(vertical->position, value);
                               });
    for (; it != verticals.end() && (*it)->position <= horizontal.end + tolerance; ++it) {
      // Each vertical visited spends a step whether it crosses or not; once `spend` fails, the
      // crossings found so far are discarded and an empty list is returned.
      if (!spend(budget))
        return {};
      const Edge& vertical = **it;
      if (vertical.start - tolerance <= horizontal.position &&
          horizontal.position <= vertical.end + tolerance) {
        points.push_back({vertical.position, horizontal.position});
      }
    }
  }
  // Fewer than two points have nothing to order or merge.
  if (points.size() < 2)
    return points;
  std::stable_sort(points.begin(), points.end(), [](const Intersection& a, const Intersection& b) {
    if (model::float_total_less(a.y, b.y))
      return true;
    if (model::float_total_less(b.y, a.y))
      return false;
    return model::float_total_less(a.x, b.x);
  });
  return drop_near_duplicates(points, tolerance);
}

}  // namespace kivo::structure::detectors::table::intersections
