#pragma once
// Placement of a page's words into the unit frame of the plain-text character grid.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/spatial/words.hpp"

namespace kivo::output::spatial::placement {

// One word in the page's unit frame: x and width as fractions of the content width from its left edge, y as a
// fraction of the content height downward from its top edge, height as a fraction of the content width.
struct PlacedText {
  std::string text;
  std::optional<std::string> link;
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool leading_space = false;
  bool trailing_space = false;
};

// The words mapped into the frame (min_x, min_y, x_span, y_span) in page units, y turned to run downward; words with
// empty text are skipped. Input order is kept.
std::vector<PlacedText> place_words(std::span<const words::RawWord> words, float min_x,
                                    float x_span, float min_y, float y_span);

}  // namespace kivo::output::spatial::placement
