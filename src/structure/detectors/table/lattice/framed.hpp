#pragma once

#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/structure_detector.hpp"
#include "structure/detectors/table/edges/edge.hpp"
#include "structure/detectors/table/settings.hpp"

namespace kivo::structure::detectors::table::lattice {

// Tables framed by a few long horizontal rules of one extent and no vertical rule, as statistics
// tables are set: a rule above and under the header and one at the bottom, or only one under the
// header (the header lines then stand just above it) and one at the bottom. Each text line
// between the rules is a row; the columns are the white gaps the body lines leave; the lines
// above the header rule are header rows, and a header text with a short rule under it spans the
// columns that rule covers. Lines of running text give no table. Hints carry the lattice
// confidence; empty when no frame holds a table. `horizontal` holds the page's cleaned
// horizontal edges.
std::vector<DetectedHint> detect_framed_tables(const TableSettings& settings,
                                               std::span<const edges::Edge> horizontal,
                                               std::span<const model::Primitive> primitives);

}  // namespace kivo::structure::detectors::table::lattice
