#pragma once
// Unicode white space over UTF-8 text. White space means the characters with the Unicode
// White_Space property (tab to carriage return, space, U+0085, no-break space, the U+2000 block,
// line and paragraph separators, U+202F, U+205F, U+3000). Text is read as decode_char reads it:
// an ill-formed byte is one character of its own and never white space. Results are views into
// the argument.

#include <cstddef>
#include <string>
#include <string_view>

namespace kivo::model {

// True for the characters with the Unicode White_Space property.
[[nodiscard]] constexpr bool is_white_space(char32_t ch) noexcept {
  return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
         (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F ||
         ch == 0x205F || ch == 0x3000;
}

// True for the characters set on the ideographic em box: CJK symbols and punctuation, kana and
// its extensions, CJK ideographs (extension A, the unified block, compatibility forms and the
// supplementary planes) and full-width forms.
[[nodiscard]] constexpr bool is_cjk(char32_t ch) noexcept {
  return (ch >= 0x3000 && ch <= 0x30FF) || (ch >= 0x31F0 && ch <= 0x31FF) ||
         (ch >= 0x3400 && ch <= 0x4DBF) || (ch >= 0x4E00 && ch <= 0x9FFF) ||
         (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFF00 && ch <= 0xFFEF) ||
         (ch >= 0x20000 && ch <= 0x3FFFF);
}

// The soft hyphen, U+00AD.
inline constexpr char32_t kSoftHyphen = 0xAD;

// How a character a page draws reads, given the character drawn after it on the same line (U'\0'
// when nothing follows there). A soft hyphen followed on its line by more text is drawn as a visible
// hyphen and reads as '-'; one at the line's end (or before white space) stays a soft hyphen, a word
// broken over the line break. Any other character reads as itself.
[[nodiscard]] constexpr char32_t drawn_reading(char32_t ch, char32_t next_on_line) noexcept {
  return ch == kSoftHyphen && next_on_line != U'\0' && !is_white_space(next_on_line) ? U'-' : ch;
}
// Applies drawn_reading to the characters of `line`, drawn in order on one line.
void read_drawn_soft_hyphens(std::u32string& line);
// The same over UTF-8 text.
void read_drawn_soft_hyphens(std::string& line);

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
// True when `text` is a rule drawn in characters: at least three dashes, equals signs, underscores
// or box-drawing lines (U+2500, U+2501, U+2550), and nothing else but white space.
[[nodiscard]] bool is_text_rule(std::string_view text) noexcept;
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
