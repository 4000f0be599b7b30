#pragma once
// Dot leaders running to a page reference: the end of a contents or an index entry.

#include <string_view>

namespace kivo::structure::detectors {

// True when the text ends in dot leaders (three dots or more in a row, single spaces between them
// allowed) and a page reference after them: numbers, ranges and lists of them ("..... 12, 19, 29",
// ". . 9-15", ".... 34\u201345").
bool ends_after_leaders(std::string_view text);

}  // namespace kivo::structure::detectors
