#pragma once

#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/table/edges/edge.hpp"

namespace kivo::structure::detectors::table::edges {

// The rules drawn by the page's lines and rectangles, in primitive order. A line yields at most one
// edge (from its end points); a rectangle its top and bottom sides when wide enough, then its left
// and right sides when tall enough. Text and images yield nothing, and neither do marks lying wholly
// off the page, rectangles reaching far past a page side, or rectangles covering (nearly) the
// whole page that are filled or run along the page's edges: those are printer's marks, trim
// frames and backgrounds, not rules.
std::vector<Edge> extract_edges(std::span<const model::Primitive> primitives,
                                const EdgeConfig& config);

}  // namespace kivo::structure::detectors::table::edges
