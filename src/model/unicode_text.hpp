#pragma once
// Unicode white space over UTF-8 text. White space means the characters with the Unicode
// White_Space property (tab to carriage return, space, U+0085, no-break space, the U+2000 block,
// line and paragraph separators, U+202F, U+205F, U+3000). Text is read as decode_char reads it:
// an ill-formed byte is one character of its own and never white space. Results are views into
// the argument.

#include <cstddef>
#include <string_view>

namespace kivo::model {

// True for the characters with the Unicode White_Space property.
[[nodiscard]] constexpr bool is_white_space(char32_t ch) noexcept {
  return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
         (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F ||
         ch == 0x205F || ch == 0x3000;
}

// `text` without leading white space.
[[nodiscard]] std::string_view trim_start(std::string_view text) noexcept;
// `text` without trailing white space.
[[nodiscard]] std::string_view trim_end(std::string_view text) noexcept;
// `text` without white space at either end.
[[nodiscard]] std::string_view trim(std::string_view text) noexcept;
// True for combining marks (general category M: Mn, Mc, Me), which belong to the character
// before them.
[[nodiscard]] bool is_combining_mark(char32_t ch) noexcept;
// True for punctuation (general category P: Pc, Pd, Ps, Pe, Pi, Pf, Po).
[[nodiscard]] bool is_punctuation(char32_t ch) noexcept;
// True when `text` is empty or holds only white space.
[[nodiscard]] bool is_blank(std::string_view text) noexcept;
// Number of words: maximal runs of characters that are not white space.
[[nodiscard]] std::size_t word_count(std::string_view text) noexcept;
// True when the text ends a sentence: '.', '!', '?' or ':', perhaps followed by closing quotes or
// brackets.
[[nodiscard]] bool ends_sentence(std::string_view text) noexcept;
// True when the text's first character (after white space) is a lower-case letter.
[[nodiscard]] bool starts_lower_case(std::string_view text) noexcept;

}  // namespace kivo::model
