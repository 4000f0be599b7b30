#pragma once
// Placement of a page's styled words into the unit frame of the Markdown character grid.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/markdown/words.hpp"

namespace kivo::output::markdown::placement {

// One styled word in the page's unit frame (units as output::spatial::placement::PlacedText).
struct PlacedWord {
  std::string text;
  std::optional<std::string> link;
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool bold = false;
  bool italic = false;
  bool leading_space = false;
  bool trailing_space = false;
};

// The words mapped into the frame (min_x, min_y, x_span, y_span) in page units, y turned to run downward; words with
// empty text are skipped. Input order is kept.
std::vector<PlacedWord> place_words(std::span<const words::RawWord> words, float min_x,
                                    float x_span, float min_y, float y_span);

}  // namespace kivo::output::markdown::placement
