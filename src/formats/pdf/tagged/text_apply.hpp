#pragma once
// Binding a page's text spans to its tagged structure: reading items in structure order claim the
// spans of their MCIDs (found through an index by MCID), /ActualText items replace theirs by one
// span, section boundaries reach the right spans, and unclaimed spans follow in physical order.
// A bound span of the same text block (ContentItem::block) as the span output just before it
// carries a ContinuesPrevious hint, so that the block's lines and parts make one node; the spans of
// a run of inline content do so within the paragraphs their positions show (run_layout.hpp). A
// glyph no item claims that is drawn at a formula's place (a radical sign) joins that formula; one
// drawn as an artifact (a leader of dots) is left out of a page that has reading items; one drawn
// right under an output line it reaches across (a printed link address) follows that line.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/pdf/tagged/model.hpp"
#include "formats/pdf/tagged/text_result.hpp"
#include "formats/pdf/types.hpp"

namespace kivo::formats::pdf::tagged::text_apply {

// Binds `spans` (physical order) to the page's reading items. `textless_mcids` (ascending) are the
// MCIDs the page marks around no visible character (only white space, an image, a path): an item
// of one of them that claims no span is not counted as unmatched, since it has no text to lose.
TaggedTextResult bind_spans_to_reading_items(std::vector<types::TextSpan> spans,
                                             const model::TaggedPageContext& page,
                                             std::span<const std::uint32_t> textless_mcids = {});

// Each span keeps its order and takes the metadata merged for its MCID; nothing falls back.
TaggedTextResult bind_spans_by_mcid(std::vector<types::TextSpan> spans,
                                    const model::TaggedPageContext& page);

// Copies of spans[i] for each index i, in index order; every index is valid.
std::vector<types::TextSpan> gather_spans(std::span<const types::TextSpan> spans,
                                          std::span<const std::size_t> indices);

// The span shown for an /ActualText element over `collected` (non-empty).
types::TextSpan actual_text_span(std::string text, std::span<const types::TextSpan> collected);

}  // namespace kivo::formats::pdf::tagged::text_apply
