#pragma once

#include <memory>
#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/structure_detector.hpp"

namespace kivo::structure::detectors {

// Runs each detector once, in list order, and appends at most one heuristic hint per primitive: proposals
// for primitives holding a format-derived hint, or with an index out of range, are dropped; a higher
// confidence replaces the held proposal; on a tie the earlier proposal (earlier detector) stays.
// When the cells of two of the tables found interleave in the page's order (tables side by side,
// read row by row across), the page is reordered so that each table is read whole where its first
// text stands; the order applied is returned (the k-th primitive now is the one formerly at
// order[k]), empty when the page keeps its order.
std::vector<std::size_t> apply_detectors(std::span<model::Primitive> primitives,
                     std::span<const std::unique_ptr<StructureDetector>> detectors,
                     const DetectionContext& context);

}  // namespace kivo::structure::detectors
