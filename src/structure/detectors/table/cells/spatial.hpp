#pragma once
// Grid bookkeeping for cell construction: distinct rule positions, which grid points are crossings,
// and which stretches of each grid line are covered by rules.

#include <cstdint>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "structure/detectors/table/edges/edge.hpp"
#include "structure/detectors/table/intersections.hpp"

namespace kivo::structure::detectors::table::cells {

// Set of (row index, column index) grid points that are crossings.
class IntersectionIndex {
 public:
  void insert(std::size_t row, std::size_t col) { keys_.insert(key(row, col)); }
  bool contains(std::size_t row, std::size_t col) const { return keys_.contains(key(row, col)); }
  std::size_t size() const { return keys_.size(); }

 private:
  static std::uint64_t key(std::size_t row, std::size_t col) {
    return (static_cast<std::uint64_t>(row) << 32) ^ static_cast<std::uint64_t>(col);
  }
  std::unordered_set<std::uint64_t> keys_;
};

// Per grid line, the covered (start, end) stretches, sorted by start and joined.
using EdgeSpans = std::vector<std::vector<std::pair<float, float>>>;

// Sorted means of the values clustered in one pass (a value within `tolerance` of the running mean
// of the current cluster joins it).
std::vector<float> unique_positions(std::span<const float> values, float tolerance);

// The crossings that land within `tolerance` of a distinct row position and column position.
IntersectionIndex build_intersection_index(std::span<const intersections::Intersection> points,
                                           std::span<const float> xs, std::span<const float> ys,
                                           float tolerance);

// For each of the ascending `positions`, the stretches covered by the edges of `orientation`
// lying within `tolerance` of it; stretches whose gap is at most `tolerance` are joined.
EdgeSpans build_edge_spans(std::span<const float> positions, std::span<const edges::Edge> edges,
                           edges::EdgeOrientation orientation, float tolerance);

// True when one stretch of `spans` reaches from a to b (either order), within `tolerance`.
bool spans_cover(const std::vector<std::pair<float, float>>& spans, float a, float b,
                 float tolerance);

}  // namespace kivo::structure::detectors::table::cells
