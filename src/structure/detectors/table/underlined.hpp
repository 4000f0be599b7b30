#pragma once
// Group labels underlined over their columns: in a table without other rules, a short rule drawn
// under a header text across two or more columns tells that the text heads those columns, and
// that the aligned text around it is a table.

#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/structure_detector.hpp"
#include "structure/detectors/table/edges/edge.hpp"

namespace kivo::structure::detectors::table::underlined {

// For the hints of one candidate table, the labels standing directly over a horizontal rule
// (`horizontal`: the page's cleaned horizontal edges) whose extent holds the texts of two or more
// of the candidate's columns. Each such label's cell hint spans those columns; every text of the
// rows down to the row under the rules gets a header hint beside its cell hint; and when any label
// was found all hints take `confidence` (a rule under a group label is a drawn sign of a table),
// but those of a note under the table (last rows of sentence lines only), which are dropped.
// Without such a label, column heads underlined each over its own column of figures, in two
// columns or more, count as labels spanning their one column. True when a label was found.
bool apply(std::vector<DetectedHint>& hints, std::span<const model::Primitive> primitives,
           std::span<const edges::Edge> horizontal, float confidence);

}  // namespace kivo::structure::detectors::table::underlined
