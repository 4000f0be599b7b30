#pragma once

#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/structure_detector.hpp"
#include "structure/detectors/table/edges/edge.hpp"
#include "structure/detectors/table/settings.hpp"
#include "structure/detectors/table/work_budget.hpp"

namespace kivo::structure::detectors::table::lattice {

// `horizontal` without the fraction bars of displayed formulas: rules a text stands level with
// beside each end (the formula's sides), where a table's row rule reaches across its row.
std::vector<edges::Edge> without_fraction_bars(std::span<const edges::Edge> horizontal,
                                               std::span<const model::Primitive> primitives);

// Tables ruled only between rows: the short horizontal rules (under 0.6 of the page wide) that are
// no fraction bars (see without_fraction_bars) bound a band; vertical rules are synthesised at the
// band's text column positions and the result goes through the ruled back end with the lattice
// confidence and relaxed cells. Needs more rules than min_rows, min_rows x min_columns texts in
// the band and min_columns column positions; otherwise empty. `horizontal` holds the page's
// cleaned horizontal edges.
std::vector<DetectedHint> detect_with_virtual_edges(const TableSettings& settings,
                                                    std::span<const edges::Edge> horizontal,
                                                    std::span<const model::Primitive> primitives,
                                                    WorkBudget* budget = nullptr);

}  // namespace kivo::structure::detectors::table::lattice
