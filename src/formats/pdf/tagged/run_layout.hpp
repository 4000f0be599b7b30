#pragma once
// Paragraphs of a run of inline content: text a tagged PDF's structure gives as one flow of spans,
// links and pieces of code with no paragraph element around it (a browser's print holds several
// paragraphs so). The run is read into lines and split into paragraphs as an untagged page is: at
// a line after one that ended short, at a vertical gap wider than the run's line pitch, and where
// the size of the text changes.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formats/pdf/tagged/text_result.hpp"

namespace kivo::formats::pdf::tagged::run_layout {

// What a span of a run is: the run's own text, or text set after it on its line without being
// part of it (a field's placeholder after its label). Where a line ended is read from its own text
// (a label's line ended short, whatever its field holds); how far the run's lines reach, from
// everything set on them.
enum class Piece : std::uint8_t { Own, Trailing };

// For each span of one run on one page (reading order), true when it starts a paragraph; the
// first span always does. `pieces` is empty (all the run's own) or holds one entry a span.
std::vector<bool> paragraph_starts(std::span<const TaggedTextSpan> spans,
                                   std::span<const Piece> pieces = {});

}  // namespace kivo::formats::pdf::tagged::run_layout
