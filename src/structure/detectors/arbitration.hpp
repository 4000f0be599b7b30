#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/structure_detector.hpp"

namespace kivo::structure::detectors {

// Which detector's table a primitive's cell hint belongs to: the detector's place in the list and
// the number it gave the table (DetectedHint::table); empty for a primitive without one.
using TableOf = std::optional<std::pair<std::size_t, std::uint32_t>>;

// Runs each detector once, in list order, and appends at most one heuristic hint per primitive: proposals
// for primitives holding a format-derived hint, or with an index out of range, are dropped; a higher
// confidence replaces the held proposal; on a tie the earlier proposal (earlier detector) stays. A
// winning table-cell proposal takes a top-level heading proposal for the same primitive behind it
// (its header hint between), which stands if the table proposal is dropped later.
// Returns, by primitive, the table of its winning table-cell proposal (see TableOf).
std::vector<TableOf> apply_detectors(std::span<model::Primitive> primitives,
                                     std::span<const std::unique_ptr<StructureDetector>> detectors,
                                     const DetectionContext& context);

// When the cells of two tables interleave in the page's order (tables side by side, read row by
// row across the page), reorders the page so that each table is read whole where its first text
// stands, other primitives keeping their order. `tables`: by primitive, as apply_detectors gave
// them. Returns the order applied (the k-th primitive now is the one formerly at order[k]), empty
// when the page keeps its order.
std::vector<std::size_t> read_tables_whole(std::vector<model::Primitive>& primitives,
                                           std::span<const TableOf> tables);

}  // namespace kivo::structure::detectors
