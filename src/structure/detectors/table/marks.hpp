#pragma once
// Texts that line up like a table's cells without being one: the pieces of displayed formulas set
// one by one, and the tick labels of a drawn plot.

#include <cstddef>
#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::marks {

// True when most of a candidate's texts are pieces of formulas (a variable, a sign, a Greek
// letter, each with its subscript) and some of them are relation or operation signs.
bool mostly_formula_pieces(std::span<const cells::TextAssignment> assignments,
                           std::span<const model::Primitive> primitives);

// True when fewer than half of a candidate's cells (dashes, dots and check marks aside) hold a
// word (two letters in a row), a code (three letters and digits or more) or a number: the letters
// of a diagram, a formula's symbols and variables, rows of stars.
bool mostly_symbols(std::span<const cells::TextAssignment> assignments,
                    std::span<const model::Primitive> primitives);

// For each of the page's primitives, the number (from 1) of the run of tick labels it stands in,
// 0 for none: numbers aligned one under another (two text heights apart or more) or on one line
// that step by one amount at one spacing, at least three of them ("2 4 6 8 10 12" under a plot's
// axis, "0.50 0.48 0.46" beside it). A number in a run both down and across the page is none: it is
// a value of a grid of figures that step evenly both ways.
struct TickRuns {
  std::vector<std::size_t> run_of;
  std::size_t first_across = 0;  // runs numbered from here on run across the page, the rest down
};
TickRuns tick_runs(std::span<const model::Primitive> primitives);

// True when a candidate's texts are a plot's labels (runs from tick_runs): most of them tick
// labels in at most two runs down the page, or no figure but the ticks of two axes among words (a
// chart's titles and legend).
bool mostly_tick_labels(std::span<const cells::TextAssignment> assignments,
                        std::span<const model::Primitive> primitives, const TickRuns& found);

}  // namespace kivo::structure::detectors::table::marks
