#pragma once
// The span path: the reading library's own text spans of a page turned into TextSpans.

#include <vector>

#include "formats/pdf/types.hpp"
#include "model/geometry.hpp"

namespace kivo::formats::pdf::engine {
struct PageContent;
}

namespace kivo::formats::pdf::pages::text::layout_path {

// One TextSpan per library span whose text is not blank, in the library's order. Text is
// trimmed of white space and has a space wherever a gap between characters marks a word break
// (word_gaps.hpp); character positions cover every character of the span (trimmed ones and the
// inserted spaces included) and the box encloses them all. Bold: not a non-bold name, and a bold name or weight
// 600/700/800/900. Colour absent exactly when all three channels are 0.0. Never fails.
std::vector<types::TextSpan> layout_spans_to_text_spans(const engine::PageContent& page,
                                                        const model::PageDimensions& dims);

}  // namespace kivo::formats::pdf::pages::text::layout_path
