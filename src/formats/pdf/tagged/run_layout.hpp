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

// True when the text ends a sentence: '.', '!', '?' or ':', perhaps followed by closing quotes or
// brackets.
bool ends_sentence(std::string_view text);

// True when the text's first letter is lower case.
bool starts_lower_case(std::string_view text);

}  // namespace kivo::formats::pdf::tagged::run_layout
