#pragma once
// Paragraphs of a run of inline content: text a tagged PDF's structure gives as one flow of spans,
// links and pieces of code with no paragraph element around it (a browser's print holds several
// paragraphs so). The run is read into lines and split into paragraphs as an untagged page is: at
// a line after one that ended short, at a vertical gap wider than the run's line pitch, and where
// the size of the text changes.

#include <span>
#include <string_view>
#include <vector>

#include "formats/pdf/tagged/text_result.hpp"

namespace kivo::formats::pdf::tagged::run_layout {

// For each span of one run on one page (reading order), true when it starts a paragraph; the
// first span always does.
std::vector<bool> paragraph_starts(std::span<const TaggedTextSpan> spans);

}  // namespace kivo::formats::pdf::tagged::run_layout
