#pragma once
// UTF-8 decoding, encoding and cutting of text. Every helper accepts any byte string without
// failing: each byte that cannot start or continue a well-formed character (stray continuation
// bytes, invalid leads, truncated, overlong or surrogate sequences) is one character of its own,
// decoded as U+FFFD.

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::model {

// One decoded character: its scalar value and the number of bytes it occupies.
struct DecodedChar {
  char32_t code_point = 0;
  std::size_t length = 1;
};

// decode_char for a lead byte of 0x80 or above.
[[nodiscard]] DecodedChar decode_multibyte_char(std::string_view text, std::size_t pos) noexcept;

// The character starting at text[pos] (pos < text.size()). An ill-formed sequence gives U+FFFD
// of length 1, so a scan always advances.
[[nodiscard]] inline DecodedChar decode_char(std::string_view text, std::size_t pos) noexcept {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80)
    return {lead, 1};
  return decode_multibyte_char(text, pos);
}

// Start of the character that ends just before byte `end` (0 < end <= text.size()): the start of
// a well-formed sequence ending there, else end - 1.
[[nodiscard]] std::size_t previous_char_start(std::string_view text, std::size_t end) noexcept;

// The scalar values of `text`, as decode_char reads them.
[[nodiscard]] std::vector<char32_t> decode_utf8(std::string_view text);

// True for a Unicode scalar value: at most U+10FFFF and not a surrogate.
[[nodiscard]] constexpr bool is_scalar_value(char32_t ch) noexcept {
  return ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
}

// Appends the UTF-8 form of one scalar value; surrogates and values past U+10FFFF become U+FFFD.
void append_utf8(std::string& out, char32_t ch);

// The longest prefix of `text` of at most `max_bytes` bytes that does not end inside a UTF-8
// character: when the cut would split a multi-byte character, it moves back to that character's
// start. The view borrows `text`.
[[nodiscard]] std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) noexcept;
// A temporary std::string would leave the view dangling.
template <class S>
requires std::same_as<S, std::string> std::string_view utf8_prefix(S&& text, std::size_t max_bytes)
= delete;

// True when `text` is well-formed UTF-8 (a literal U+FFFD included).
[[nodiscard]] bool is_valid_utf8(std::string_view text) noexcept;
// Where strict UTF-8 validation first fails.
struct Utf8Error {
  std::size_t valid_up_to = 0;  // byte offset of the first invalid or incomplete sequence
  std::size_t length = 0;       // bytes of its maximal invalid prefix (1..3); 0 when the text
                                // ends inside an otherwise valid sequence
};
// The first ill-formed sequence of `text` (overlong forms, surrogates and values past U+10FFFF
// included), or none when the whole text is well-formed UTF-8.
[[nodiscard]] std::optional<Utf8Error> first_utf8_error(std::string_view text) noexcept;

// Number of characters (Unicode scalar values) in `text`.
[[nodiscard]] std::size_t utf8_char_count(std::string_view text) noexcept;

// A copy of `text` when it has at most `max` characters; otherwise its first `max` characters
// followed by "…" (U+2026).
[[nodiscard]] std::string truncate_chars(std::string_view text, std::size_t max);

// A copy of `text` when it has at most `max_bytes` bytes; otherwise utf8_prefix(text, max_bytes)
// followed by "…" (U+2026).
[[nodiscard]] std::string truncate_bytes(std::string_view text, std::size_t max_bytes);

}  // namespace kivo::model
