#pragma once
// Character-level helpers shared by the number-format code: a UTF-8 scan over the model's decoder
// (model/utf8.hpp) and ASCII case comparisons. Internal to number_format; not part of its public
// interface. White-space trimming is model::trim (model/unicode_text.hpp).

#include <cstddef>
#include <optional>
#include <string_view>

#include "model/ascii_case.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::xlsx::number_format::text_scan {

// Decodes the scalar value starting at text[pos] and advances pos past it. A malformed or
// truncated sequence yields U+FFFD and advances by one byte, so a scan always makes progress.
inline char32_t next_char(std::string_view text, std::size_t& pos) {
  const model::DecodedChar decoded = model::decode_char(text, pos);
  pos += decoded.length;
  return decoded.code_point;
}

// Length in bytes of the character starting at text[pos] (1 for a malformed byte, 0 at the end).
inline std::size_t char_length(std::string_view text, std::size_t pos) {
  return pos < text.size() ? model::decode_char(text, pos).length : 0;
}

// ASCII A-Z become a-z; every other byte is unchanged.
using model::ascii_lower;

// Equality that ignores the case of ASCII letters only.
bool equals_ascii_ci(std::string_view text, std::string_view lower_word);

// True when text starts with lower_word, ignoring the case of ASCII letters.
bool starts_with_ascii_ci(std::string_view text, std::string_view lower_word);

// A currency or locale tag "[$symbol-locale]": the symbol is shown where the tag stands, the
// locale never is ("[$€-407]" shows "€", "[$-409]" nothing, "[$USD]" "USD").
struct CurrencyTag {
  std::string_view symbol;  // a view into the scanned text
  std::size_t end = 0;      // position after the closing ']'
};
// The tag starting at text[pos] == '[', or none when no "[$...]" with its ']' starts there.
std::optional<CurrencyTag> currency_tag_at(std::string_view text, std::size_t pos);

}  // namespace kivo::formats::xlsx::number_format::text_scan
