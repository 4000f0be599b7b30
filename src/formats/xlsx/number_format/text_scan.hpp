#pragma once
// Character-level helpers shared by the number-format code: UTF-8 decoding, Unicode white-space
// trimming and ASCII case folding. Internal to number_format; not part of its public interface.

#include <cstddef>
#include <string>
#include <string_view>

namespace kivo::formats::xlsx::number_format::text_scan {

// next_char for a lead byte of 0x80 or above.
char32_t next_multibyte_char(std::string_view text, std::size_t& pos);

// Decodes the scalar value starting at text[pos] and advances pos past it. A malformed or
// truncated sequence yields U+FFFD and advances by one byte, so a scan always makes progress.
inline char32_t next_char(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  return next_multibyte_char(text, pos);
}

// Length in bytes of the character starting at text[pos] (1 for a malformed byte, 0 at the end).
std::size_t char_length(std::string_view text, std::size_t pos);

// True for the characters with the Unicode White_Space property.
bool is_white_space(char32_t ch);

// The text without leading and trailing White_Space characters.
std::string_view trim(std::string_view text);

// ASCII A-Z become a-z; every other byte is unchanged.
constexpr char ascii_lower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

// Equality that ignores the case of ASCII letters only.
bool equals_ascii_ci(std::string_view text, std::string_view lower_word);

// True when text starts with lower_word, ignoring the case of ASCII letters.
bool starts_with_ascii_ci(std::string_view text, std::string_view lower_word);

// Appends the UTF-8 encoding of ch.
void append_utf8(std::string& out, char32_t ch);

}  // namespace kivo::formats::xlsx::number_format::text_scan
