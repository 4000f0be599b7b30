#pragma once
// How much room a text's first word takes, for telling a line ended short of its measure from one
// whose next word would not have fit.

#include <string_view>

namespace kivo::structure::detectors {

// Width of the first word of a text with one space, and of one character on average (page
// fractions), from the width the text is set in and its number of characters, white space at
// either end left out. Both 0 for a blank text.
struct WordRoom {
  float first_word = 0.0f;
  float char_width = 0.0f;
};

WordRoom word_room(std::string_view text, float width);

}  // namespace kivo::structure::detectors
