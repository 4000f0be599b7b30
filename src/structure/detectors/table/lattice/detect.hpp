#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/structure_detector.hpp"
#include "structure/detectors/table/edges/edge.hpp"
#include "structure/detectors/table/settings.hpp"
#include "structure/detectors/table/work_budget.hpp"

namespace kivo::structure::detectors::table::lattice {

// Detector name written into every table hint.
inline constexpr std::string_view kDetectorName = "TableDetector";

// Table hints for the page's text from a set of rules: crossings, cells, tables, text placed in
// cells, a header decision per table and spans over empty neighbouring cells. One hint per
// assigned text primitive (none for a primitive holding a format-derived hint), tables top to
// bottom, each in primitive order; the confidence is clamped to 0..1. Empty when no table is found.
// With a budget, crossing search and cell construction spend from it; when it runs out no hints
// are returned and the budget says so.
std::vector<DetectedHint> edges_to_hints(const TableSettings& settings,
                                         std::span<const edges::Edge> edges,
                                         std::span<const model::Primitive> primitives,
                                         float confidence, bool relaxed,
                                         WorkBudget* budget = nullptr);

// What edges_to_hints gives (relaxed) for a complete grid of rules: vertical rules at `xs`, each
// crossing every horizontal rule at `ys`. Every grid cell is closed, so crossings, cells and their
// grouping are taken as given rather than searched for.
std::vector<DetectedHint> grid_to_hints(const TableSettings& settings, std::span<const float> xs,
                                        std::span<const float> ys,
                                        std::span<const model::Primitive> primitives,
                                        float confidence);

// What a caller that found a table's header from its rules knows about it: how many leading grid
// rows are header rows, the columns a header text covers (a group label over the rule drawn
// under it) and the header rows it covers (a head set on lines of several header rows).
struct GridHeader {
  // A colspan of 0 keeps the column the text stands in; a rowspan of 0 keeps its row.
  struct Cover {
    std::size_t primitive_index = 0;
    std::size_t first_col = 0;
    std::size_t colspan = 1;
    std::size_t first_row = 0;
    std::size_t rowspan = 0;
  };
  std::size_t rows = 0;
  std::vector<Cover> covers;
};

// grid_to_hints for a grid whose rows are already the table's lines: the grid is taken as it
// stands, every text of the leading `header.rows` rows gets a header hint beside its cell hint,
// and a text with a cover spans the columns given there.
std::vector<DetectedHint> grid_to_hints(const TableSettings& settings, std::span<const float> xs,
                                        std::span<const float> ys,
                                        std::span<const model::Primitive> primitives,
                                        float confidence, const GridHeader& header);

}  // namespace kivo::structure::detectors::table::lattice
