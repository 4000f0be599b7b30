#pragma once
// Reading order of span-path spans: visual lines from the top down, left to right in a line.

#include <vector>

#include "formats/pdf/types.hpp"

namespace kivo::formats::pdf::pages::text::reorder {

// Sorts by box top, cuts visual lines where the top moves by more than 0.3 of the taller of two
// neighbours (heights floored at 0.0001), and sorts each line by x. Every span stays, once.
void reorder_spans(std::vector<types::TextSpan>& spans);

// Puts the spans of each MCID, in the places they hold, into the order reorder_spans gives them
// alone, so that the lines of one marked content are not merged through the spans of others
// lying between them (a raised letter, a larger heading of the next column). Spans without MCID
// stay where they are.
void reorder_within_marked_content(std::vector<types::TextSpan>& spans);

}  // namespace kivo::formats::pdf::pages::text::reorder
