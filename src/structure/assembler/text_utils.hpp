#pragma once
// UTF-8 text helpers shared by the assembler's builders, on top of the model's UTF-8 decoding and
// Unicode white space (model/utf8.hpp, model/unicode_text.hpp): an ill-formed byte is one
// character of its own and never white space.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/geometry.hpp"

namespace kivo::structure::assembler {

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
// Appends the next line or part of one element's text: after a single space, unless either side
// has white space there or `text` ends with a hyphen after a letter and `more` starts with a
// letter (the hyphen is kept as printed and the word runs on).
void append_element_text(std::string& text, std::string_view more);
// Appends a part of one element that the part before it (box `last`) leaves off on its own line
// (box `box`, page fractions): with no space when the two touch (pieces of one word, a link
// followed by its punctuation), else as append_element_text. `line_breaks` (code) keeps the
// pieces of one line on it and starts every other piece on a line of its own.
void append_element_piece(std::string& text, std::string_view more, const model::BoundingBox& last,
                          const model::BoundingBox& box, bool line_breaks);

}  // namespace kivo::structure::assembler
