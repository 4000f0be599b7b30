#pragma once

#include <vector>

#include "structure/detectors/table/edges/edge.hpp"

namespace kivo::structure::detectors::table::edges {

// Cleans a page's edges: near-collinear edges of one orientation are snapped onto their mean
// position and pieces lying end to end are joined. Horizontal edges come first, then vertical
// ones, each ordered by position and, at one position, by start.
std::vector<Edge> snap_and_merge(std::vector<Edge> edges, const EdgeConfig& config);

// The step above for edges of one orientation: edges within `snap` of a cluster's running mean
// position join it; within a cluster, intervals whose gap is at most `join` become one edge.
std::vector<Edge> snap_and_merge_1d(std::vector<Edge> edges, float snap, float join);

}  // namespace kivo::structure::detectors::table::edges
