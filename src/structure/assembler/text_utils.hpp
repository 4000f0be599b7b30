#pragma once
// UTF-8 text helpers shared by the assembler's builders. White space means the Unicode
// White_Space property (tab to carriage return, space, NBSP, the U+2000 block and so on).
// Malformed UTF-8 bytes count as one character each and are never white space.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kivo::structure::assembler {

// The text without leading and trailing white space.
std::string_view trim_white(std::string_view text);
// The text without leading white space.
std::string_view trim_white_start(std::string_view text);
// The text without trailing white space.
std::string_view trim_white_end(std::string_view text);
// Number of Unicode scalar values.
std::size_t count_chars(std::string_view text);
// First character, absent for empty text.
std::optional<char32_t> first_char(std::string_view text);
// True when the first character is white space (false for empty text).
bool starts_with_white(std::string_view text);
// True when the last character is white space (false for empty text).
bool ends_with_white(std::string_view text);
// The text after the last white-space character (the whole text when it has none).
std::string_view last_word(std::string_view text);
// Unicode Lowercase property.
bool is_lowercase_char(char32_t ch);
// Unicode White_Space property.
bool is_white_char(char32_t ch);

}  // namespace kivo::structure::assembler
