/*
 * Maps each non-empty word into the unit frame by subtracting the frame's origin and dividing by
 * its span, with y flipped so that it runs downward. Height is divided by x_span rather than
 * y_span, so both sizes share the horizontal scale.
 */
#include "output/markdown/placement.hpp"

namespace kivo::output::markdown::placement {

std::vector<PlacedWord> place_words(std::span<const words::RawWord> words, float min_x,
                                    float x_span, float min_y, float y_span) {
  std::vector<PlacedWord> out;
  out.reserve(words.size());
  for (const words::RawWord& w : words) {
    if (w.text.empty())
      continue;
    out.push_back({w.text, w.link, (w.x - min_x) / x_span, 1.0f - (w.y - min_y) / y_span,
                   w.width / x_span, w.height / x_span, w.bold, w.italic, w.leading_space,
                   w.trailing_space});
  }
  return out;
}

}  // namespace kivo::output::markdown::placement
