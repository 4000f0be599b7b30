#pragma once
// Quoting of text for developer-facing representations.

#include <string>
#include <string_view>

namespace kivo::api {

// `text` in double quotes with \\, \", \t, \r, \n and \0 escaped and every combining mark or
// non-printable character (controls, format, unassigned, private use, line and paragraph
// separators, spaces other than U+0020) written as \u{hex}; everything else as it is.
std::string debug_quote(std::string_view text);

}  // namespace kivo::api
