#pragma once
// Running text that lines up like a table: columns of short sentences set level across a gutter.

#include <span>

#include "model/primitives.hpp"
#include "structure/detectors/structure_detector.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::prose {

// True when most texts a candidate table would hold are wide enough to be lines of running text
// (a page of columns of prose).
bool mostly_wide_lines(std::span<const DetectedHint> hints,
                       std::span<const model::Primitive> primitives);

// True when at least half of a candidate table's texts are runs of several words, as the lines of
// columns of running text are (however they are punctuated); table cells mostly hold a figure, a
// code or a short label. Texts of a column set flush right with ragged starts (three texts or
// more, four fifths of them ending together) do not count: running text starts its lines flush
// left, and such runs are a table's descriptions beside their labels.
bool mostly_word_runs(std::span<const DetectedHint> hints,
                      std::span<const model::Primitive> primitives);

// True when a candidate table's texts are lines of running text set in one font: most of their
// characters stand in sentence lines, and those lines share one font and size.
bool reads_as_sentences(std::span<const DetectedHint> hints,
                        std::span<const model::Primitive> primitives);

// True when a candidate's cells hold single words or a few, spread over several columns, and its
// rows, read across, are lines of running text: justified paragraphs or boxed words whose word
// positions happen to repeat from line to line, not a table. `assignments` place the candidate's
// texts in its grid.
bool rows_are_sentences(std::span<const cells::TextAssignment> assignments,
                        std::span<const model::Primitive> primitives);

}  // namespace kivo::structure::detectors::table::prose
