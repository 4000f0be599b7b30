#pragma once
// Texts that line up like a table's cells without being one: the pieces of displayed formulas set
// one by one, and the tick labels of a drawn plot.

#include <span>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::marks {

// True when most of a candidate's texts are pieces of formulas (a variable, a sign, a Greek
// letter, each with its subscript) and some of them are relation or operation signs.
bool mostly_formula_pieces(std::span<const cells::TextAssignment> assignments,
                           std::span<const model::Primitive> primitives);

// True when most of a candidate's texts are tick labels: rows of numbers only that step by one
// amount at one spacing on the page ("2 4 6 8 10 12" under a plot's axis).
bool mostly_tick_labels(std::span<const cells::TextAssignment> assignments,
                        std::span<const model::Primitive> primitives);

}  // namespace kivo::structure::detectors::table::marks
