#pragma once
// Word building for the Markdown layout renderer: the plain-text word building plus bold and italic by majority.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/spatial/page_chars.hpp"
#include "output/spatial/page_steps.hpp"

namespace kivo::output::markdown::placement {
struct PlacedWord;
}

namespace kivo::output::markdown::words {

// A run of characters on one line in one grouping font (see output::spatial::words::RawWord), with its style.
struct RawWord {
  std::string text;                 // trimmed of white space at both ends; never empty
  std::optional<std::string> link;  // set by link matching
  float x = 0.0f;                   // box x of the run's first character (page units, y upward)
  float y = 0.0f;                   // box y of the run's first character
  float width = 0.0f;               // the run's right edge minus x
  float height = 0.0f;              // the largest character height of the run
  bool bold =
      false;  // at least half of the run's characters are bold (weight 600-900 or font name)
  bool italic = false;          // at least half are italic (the italic flag or font name)
  bool leading_space = false;   // the untrimmed run began with U+0020
  bool trailing_space = false;  // the untrimmed run ended with U+0020
};

// Words of one page from its characters in extraction order; a word takes the URI of the link
// rectangle holding its characters' centres, a run being cut at the edges of each rectangle; fonts must come from a styled FontTable.
std::vector<RawWord> group_chars_into_words(
    std::span<const spatial::PdfChar> chars, std::span<const spatial::FontInfo> fonts,
    std::span<const spatial::page_steps::LinkRect> links = {});

// As output::spatial::words::merge_cross_font_adjacent_placed; a record that absorbs others is bold (italic) when at
// least half of its characters come from bold (italic) records.
std::vector<placement::PlacedWord> merge_cross_font_adjacent_placed(
    std::vector<placement::PlacedWord> placed, std::size_t columns);

}  // namespace kivo::output::markdown::words
