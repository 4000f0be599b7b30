#pragma once

#include <memory>
#include <span>

#include "model/primitives.hpp"
#include "structure/detectors/structure_detector.hpp"

namespace kivo::structure::detectors {

// Runs each detector once, in list order, and appends at most one heuristic hint per primitive: proposals
// for primitives holding a format-derived hint, or with an index out of range, are dropped; a higher
// confidence replaces the held proposal; on a tie the earlier proposal (earlier detector) stays.
void apply_detectors(std::span<model::Primitive> primitives,
                     std::span<const std::unique_ptr<StructureDetector>> detectors,
                     const DetectionContext& context);

}  // namespace kivo::structure::detectors
