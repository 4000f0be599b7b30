#pragma once

#include <span>
#include <vector>

#include "structure/detectors/table/cells/types.hpp"
#include "structure/detectors/table/edges/edge.hpp"
#include "structure/detectors/table/intersections.hpp"
#include "structure/detectors/table/work_budget.hpp"

namespace kivo::structure::detectors::table::cells {

// The cells of a ruled grid: for each crossing taken as a top-left corner (rows top to bottom,
// columns left to right), the first rectangle to its right and below whose four corners are
// crossings and whose sides are covered by rules (with `relaxed`, top and bottom or left and right
// suffice). A rule missing inside a merged cell therefore yields one larger cell. At most one cell
// per corner; fewer than 4 points or fewer than 2 distinct positions per axis give no cells.
// With a budget, every corner pair and rectangle tried spends one step; when it runs out the
// construction stops and returns no cells (the caller checks the budget).
std::vector<CellRect> construct_cells(std::span<const intersections::Intersection> points,
                                      std::span<const edges::Edge> edges, bool relaxed,
                                      float tolerance, WorkBudget* budget = nullptr);

}  // namespace kivo::structure::detectors::table::cells
