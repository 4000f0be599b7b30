#pragma once
// UTF-8 aware cutting of text. Both helpers accept malformed input without failing: a stray
// continuation byte or an invalid lead byte counts as one character of its own.

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace kivo::model {

//! The longest prefix of `text` of at most `max_bytes` bytes that does not end inside a UTF-8
//! character: when the cut would split a multi-byte character, it moves back to that character's
//! start. The view borrows `text`.
[[nodiscard]] std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) noexcept;
//! A temporary std::string would leave the view dangling.
template <class S>
  requires std::same_as<S, std::string>
std::string_view utf8_prefix(S&& text, std::size_t max_bytes) = delete;

//! Number of characters (Unicode scalar values) in `text`.
[[nodiscard]] std::size_t utf8_char_count(std::string_view text) noexcept;

//! A copy of `text` when it has at most `max` characters; otherwise its first `max` characters
//! followed by "…" (U+2026).
[[nodiscard]] std::string truncate_chars(std::string_view text, std::size_t max);

//! A copy of `text` when it has at most `max_bytes` bytes; otherwise utf8_prefix(text, max_bytes)
//! followed by "…" (U+2026).
[[nodiscard]] std::string truncate_bytes(std::string_view text, std::size_t max_bytes);

}  // namespace kivo::model
