#pragma once

#include <string_view>

namespace kivo::structure {

// `text` without Unicode white space (the White_Space property) at either end. Invalid UTF-8 bytes are
// kept as content.
std::string_view trim_white_space(std::string_view text);

// `text` without Unicode white space at its end.
std::string_view trim_end_white_space(std::string_view text);

// Blank text: empty after trim_white_space. Layout, visual lines and the detectors skip blank text.
bool is_blank(std::string_view text);

}  // namespace kivo::structure
