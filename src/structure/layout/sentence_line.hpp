#pragma once
// Lines of running text, told from their words alone.

#include <string_view>

namespace kivo::structure::layout {

// True when the text reads as a line of running text: at least three words, a sentence mark
// (. , ; : ! ?) and no digit. Table cells (figures, labels, codes) rarely are.
bool is_sentence_line(std::string_view text);

}  // namespace kivo::structure::layout
