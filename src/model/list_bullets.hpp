#pragma once
// The bullets that open a list item, shared by the readers and the structure detectors so that
// both take the same marks for an item's label.

#include <string_view>

namespace kivo::model {

// True when `text`, leading white space ignored, starts with a list bullet (U+2013, U+2014, U+2022,
// U+2023, U+25A0, U+25A1, U+25AA, U+25B8 to U+25BA, U+25CB, U+25CF or U+25E6) followed by a space,
// a tab or nothing.
[[nodiscard]] bool opens_with_list_bullet(std::string_view text) noexcept;

}  // namespace kivo::model
