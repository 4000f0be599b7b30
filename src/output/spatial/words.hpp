#pragma once
// Word building for the plain-text layout renderer: a page's characters into words, and the merge of adjacent placed
// words across font changes.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/spatial/page_chars.hpp"
#include "output/spatial/page_steps.hpp"

namespace kivo::output::spatial::placement {
struct PlacedText;
}

namespace kivo::output::spatial::words {

// A run of characters on one line in one grouping font, often several space-separated words.
struct RawWord {
  std::string text;                 // trimmed of white space at both ends; never empty
  std::optional<std::string> link;  // set by link matching
  float x = 0.0f;                   // box x of the run's first character (page units, y upward)
  float y = 0.0f;                   // box y of the run's first character
  float width = 0.0f;               // the run's right edge minus x
  float height = 0.0f;              // the largest character height of the run
  bool leading_space = false;       // the untrimmed run began with U+0020
  bool trailing_space = false;      // the untrimmed run ended with U+0020
};

// Words of one page from its characters in extraction order; a word takes the URI of the link
// rectangle holding its characters' centres, a run being cut at the edges of each rectangle; fonts is the table the characters' font indices refer
// to. Order: top line first; within one exact y, grouping font by grouping font, each left to right.
std::vector<RawWord> group_chars_into_words(std::span<const PdfChar> chars,
                                            std::span<const FontInfo> fonts,
                                            std::span<const page_steps::LinkRect> links = {});

// Joins neighbouring placed words of one line (gap within 0.3 of the larger height, y within half of it), left to
// right, with at least one space between them. columns is the width of the page grid.
std::vector<placement::PlacedText> merge_cross_font_adjacent_placed(
    std::vector<placement::PlacedText> placed, std::size_t columns);

}  // namespace kivo::output::spatial::words
