#pragma once

#include <span>
#include <vector>

#include "structure/detectors/table/edges/edge.hpp"
#include "structure/detectors/table/work_budget.hpp"

namespace kivo::structure::detectors::table::intersections {

// A point where a horizontal and a vertical rule cross (page fractions).
struct Intersection {
  float x = 0.0f;  // the vertical rule's position
  float y = 0.0f;  // the horizontal rule's position

  bool operator==(const Intersection&) const = default;
};

// Crossings of the horizontal and vertical edges, within `tolerance` of each other's extent, sorted
// by (y, x); a point within `tolerance` of an earlier point on both axes is dropped. With a budget,
// every vertical edge visited and every crossing spends one step; when the budget runs out the
// search stops and returns what it has (the caller checks the budget).
std::vector<Intersection> find_intersections(std::span<const edges::Edge> edges, float tolerance,
                                             WorkBudget* budget = nullptr);

}  // namespace kivo::structure::detectors::table::intersections
