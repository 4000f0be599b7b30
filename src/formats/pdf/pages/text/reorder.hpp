#pragma once
// Reading order of span-path spans: visual lines from the top down, left to right in a line.

#include <vector>

#include "formats/pdf/types.hpp"

namespace kivo::formats::pdf::pages::text::reorder {

// Sorts by box top, cuts visual lines where the top moves by more than 0.3 of the taller of two
// neighbours (heights floored at 0.0001), and sorts each line by x. Every span stays, once.
void reorder_spans(std::vector<types::TextSpan>& spans);

// Puts the spans of each MCID, in the places they hold, into the order of their own lines: by
// top, a span whose middle lies above the lowest bottom of the line so far joins it, each line by
// x. The lines of one marked content are then not merged through the spans of others lying
// between them (a raised letter, a larger heading of the next column), and a formula's words stay
// on the line of its tall glyphs. Spans without MCID stay where they are.
void reorder_within_marked_content(std::vector<types::TextSpan>& spans);

}  // namespace kivo::formats::pdf::pages::text::reorder
