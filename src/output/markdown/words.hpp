#pragma once
// The words of the Markdown layout renderer: the plain-text words (output/spatial/words.hpp) with
// bold and italic by majority. The styled variant of layout_words.hpp, which tells both renderers'
// words once.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "output/spatial/layout_words.hpp"

namespace kivo::output::markdown::words {

// A run of characters on one line in one grouping font (see output::spatial::words::RawWord), with
// its style: text, link, x, y, width, height, bold, italic, leading_space, trailing_space.
using RawWord = spatial::layout_words::RawWord<spatial::layout_words::Styled>;

// Words of one page from its characters in extraction order; a word takes the URI of the link
// rectangle holding its characters' centres, a run being cut at the edges of each rectangle; fonts
// must come from a styled FontTable.
inline std::vector<RawWord> group_chars_into_words(
    std::span<const spatial::PdfChar> chars, std::span<const spatial::FontInfo> fonts,
    std::span<const spatial::page_steps::LinkRect> links = {}) {
  return spatial::layout_words::group_chars_into_words<spatial::layout_words::Styled>(chars, fonts,
                                                                                      links);
}

// As output::spatial::words::merge_cross_font_adjacent_placed; a record that absorbs others is bold
// (italic) when at least half of its characters come from bold (italic) records.
inline std::vector<spatial::layout_words::PlacedWord<spatial::layout_words::Styled>>
merge_cross_font_adjacent_placed(
    std::vector<spatial::layout_words::PlacedWord<spatial::layout_words::Styled>> placed) {
  return spatial::layout_words::merge_cross_font_adjacent_placed<spatial::layout_words::Styled>(
      std::move(placed));
}

}  // namespace kivo::output::markdown::words

namespace kivo::output::markdown::placement {

// One styled word in the page's unit frame (units as output::spatial::placement::PlacedText).
using PlacedWord = spatial::layout_words::PlacedWord<spatial::layout_words::Styled>;

// The words mapped into the frame (min_x, min_y, x_span, y_span) in page units, y turned to run
// downward; words with empty text are skipped. Input order is kept.
inline std::vector<PlacedWord> place_words(std::span<const words::RawWord> words, float min_x,
                                           float x_span, float min_y, float y_span) {
  return spatial::layout_words::place_words<spatial::layout_words::Styled>(
      std::vector<words::RawWord>(words.begin(), words.end()), min_x, x_span, min_y, y_span);
}

}  // namespace kivo::output::markdown::placement
