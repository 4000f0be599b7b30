#pragma once
// The character path: the reading library's positioned characters of a page turned into
// TextSpans, in reading order.

#include <optional>
#include <span>
#include <vector>

#include "formats/pdf/types.hpp"
#include "model/geometry.hpp"

namespace kivo::formats::pdf::engine {
struct PageContent;
struct TextChar;
}  // namespace kivo::formats::pdf::engine

namespace kivo::formats::pdf::pages::text::grouping {

// One library character as a RawChar, or nullopt for a dropped control character (below U+0020
// except tab and line feed, and U+007F..U+009F). Bold: not a non-bold name, and a bold name or
// weight 700/800/900; the predicates see the uncleaned name.
std::optional<types::RawChar> to_raw_char(const engine::PageContent& page,
                                          const engine::TextChar& ch);

// to_raw_char over all characters of the page, in the library's order (font facts worked out
// once per font).
std::vector<types::RawChar> to_raw_chars(const engine::PageContent& page);

// Spans in reading order: characters ordered by clustering, then cut where font, size (> 0.5),
// style, MCID, orientation or position (gap > 0.3 em, baseline shift > 0.2 em, backward jump
// > 0.5 em) changes; a combining mark always stays with the character before it. Zero-width white space is skipped. Never fails.
std::vector<types::TextSpan> group_chars_into_spans(std::span<const types::RawChar> chars,
                                                    const model::PageDimensions& dims);

// One group (clustering order) as a span: direction, character order, inserted spaces (word
// breaks drawn as gaps, word_gaps.hpp; a gap up to `letter_spacing_em`, the widest the grouping took
// as letter spacing, is none), trimmed text and positions, box and style. Nullopt when the text is
// only white space.
std::optional<types::TextSpan> flush_span(std::span<const types::RawChar* const> group,
                                          const model::PageDimensions& dims,
                                          float letter_spacing_em = 0.0f);

}  // namespace kivo::formats::pdf::pages::text::grouping
