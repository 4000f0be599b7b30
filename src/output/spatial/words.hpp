#pragma once
// The words of the plain-text layout renderer: a page's characters into words, their placement into
// the unit frame of the character grid, and the merge of adjacent placed words across font changes.
// The plain variant of layout_words.hpp, which tells both renderers' words once.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "output/spatial/layout_words.hpp"

namespace kivo::output::spatial::words {

// A run of characters on one line in one grouping font, often several space-separated words:
// text, link, x, y, width, height, leading_space, trailing_space (page units, y upward).
using RawWord = layout_words::RawWord<layout_words::Plain>;

// Words of one page from its characters in extraction order; a word takes the URI of the link
// rectangle holding its characters' centres, a run being cut at the edges of each rectangle; fonts is
// the table the characters' font indices refer to. Order: top line first; within one exact y,
// grouping font by grouping font, each left to right.
inline std::vector<RawWord> group_chars_into_words(
    std::span<const PdfChar> chars, std::span<const FontInfo> fonts,
    std::span<const page_steps::LinkRect> links = {}) {
  return layout_words::group_chars_into_words<layout_words::Plain>(chars, fonts, links);
}

// Joins neighbouring placed words of one line (gap within 0.3 of the larger height, y within half of
// it), left to right, with one space between them (none between touching pieces of one word).
inline std::vector<layout_words::PlacedWord<layout_words::Plain>> merge_cross_font_adjacent_placed(
    std::vector<layout_words::PlacedWord<layout_words::Plain>> placed) {
  return layout_words::merge_cross_font_adjacent_placed<layout_words::Plain>(std::move(placed));
}

}  // namespace kivo::output::spatial::words

namespace kivo::output::spatial::placement {

// One word in the page's unit frame, with the fields of words::RawWord: x and width as fractions of
// the content width from its left edge, y as a fraction of the content height downward from its top
// edge, height as a fraction of the content width.
using PlacedText = layout_words::PlacedWord<layout_words::Plain>;

// The words mapped into the frame (min_x, min_y, x_span, y_span) in page units, y turned to run
// downward; words with empty text are skipped. Input order is kept.
inline std::vector<PlacedText> place_words(std::span<const words::RawWord> words, float min_x,
                                           float x_span, float min_y, float y_span) {
  return layout_words::place_words<layout_words::Plain>(
      std::vector<words::RawWord>(words.begin(), words.end()), min_x, x_span, min_y, y_span);
}

}  // namespace kivo::output::spatial::placement
