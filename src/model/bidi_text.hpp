#pragma once
// Right-to-left text read off a page. A page places characters left to right in the order the eye
// sees them (visual order); Hebrew and Arabic are read, searched and stored in logical order, the
// order they are written in. This turns one line from the first into the second.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::model {

struct LogicalText {
  std::u32string text;  // the line in logical order, brackets of right-to-left runs mirrored
  std::vector<std::size_t>
      source;  // per character of text, the index of its character in the input
};

// The logical order of one line given in visual (left-to-right) order, by the inverse of the
// Unicode bidirectional algorithm: the line is right to left when its right-to-left letters
// outnumber its left-to-right ones. Nothing when the line has no right-to-left letter (its order is
// already logical) or cannot be reordered.
std::optional<LogicalText> visual_to_logical(std::u32string_view visual);

// The same over UTF-8; the text itself when it needs no reordering.
std::string visual_to_logical_utf8(std::string_view visual);

}  // namespace kivo::model
