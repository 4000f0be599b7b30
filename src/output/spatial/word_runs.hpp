#pragma once
// Character runs, the core of word building for both layout renderers (layout_words.hpp).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "output/spatial/page_chars.hpp"

namespace kivo::output::spatial::word_runs {

// One run of characters: the fields of both RawWord twins. Coordinates as the characters' (y upward).
struct Run {
  std::string text;  // trimmed, never empty
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool bold = false;    // only when built styled
  bool italic = false;  // only when built styled
  bool leading_space = false;
  bool trailing_space = false;
  std::int32_t link = -1;  // the link index its characters share, or -1
  bool turned = false;     // a run of turned text laid flat on an upright page
};

// The page's runs: characters sorted by y descending (a sub- or superscript on its base glyph's
// line), grouping font, x ascending (stable; a word one string sets back inside the word before
// it sorts whole after that word, and starts a run of its own), cut where a character
// leaves the run's line or its gap exceeds 0.3 of the run's height (a combining mark always stays with its run);
// control characters are skipped. Inside a run, a gap that marks a word break (word_gaps.hpp) becomes a space in the
// text even where the page drew none. styled computes
// bold and italic by majority of the run's characters (weight or font name; italic flag or font name).
// char_link, when not empty, gives per character a link index (page_steps::char_links); a run
// never holds characters of different links.
std::vector<Run> build_runs(std::span<const PdfChar> chars, std::span<const FontInfo> fonts,
                            bool styled, std::span<const std::int32_t> char_link = {});

}  // namespace kivo::output::spatial::word_runs
