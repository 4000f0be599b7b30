#pragma once
// Letters set in colour-coded boxes: the tokens of a drawing that explains a format.

#include <span>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::figures {

// True when a candidate's texts are tokens coded by colour: half of them or more (four at
// least) sit in filled boxes, every text of the candidate is letters only, in words of one or two
// letters or of capitals alone (tokens in boxes side by side read as one word), and the boxes under
// the texts are filled with three distinct strong colours or more. A table with shaded cells bands
// its head or its rows in one or two colours, and its cells hold values and words; a heat map's
// coloured cells hold numbers.
bool colour_coded_tokens(std::span<const cells::TextAssignment> assignments,
                         std::span<const model::Primitive> primitives);

}  // namespace kivo::structure::detectors::table::figures
