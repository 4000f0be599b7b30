#include "structure/assembler/text_utils.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace kivo::structure::assembler {
namespace {

// One decoded character and the byte length it occupies; malformed bytes decode to
// U+FFFD with length 1 so that scanning always advances.
struct Decoded {
  char32_t ch = 0;
  std::size_t length = 0;
};

Decoded decode_at(std::string_view text, std::size_t pos) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  auto offset = static_cast<int32_t>(pos);
  UChar32 ch = 0;
  U8_NEXT(bytes, offset, length, ch);
  if (ch < 0) return {U'\uFFFD', 1};
  return {static_cast<char32_t>(ch), static_cast<std::size_t>(offset) - pos};
}

// Start of the character that ends just before byte `end`.
std::size_t previous_start(std::string_view text, std::size_t end) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  auto offset = static_cast<int32_t>(end);
  UChar32 ch = 0;
  U8_PREV(bytes, 0, offset, ch);
  if (ch < 0) return end - 1;
  return static_cast<std::size_t>(offset);
}

}  // namespace

bool is_white_char(char32_t ch) { return u_isUWhiteSpace(static_cast<UChar32>(ch)) != 0; }

bool is_lowercase_char(char32_t ch) { return u_isULowercase(static_cast<UChar32>(ch)) != 0; }

std::string_view trim_white_start(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Decoded d = decode_at(text, pos);
    if (!is_white_char(d.ch)) break;
    pos += d.length;
  }
  return text.substr(pos);
}

std::string_view trim_white_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t start = previous_start(text, end);
    if (!is_white_char(decode_at(text, start).ch)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_white(std::string_view text) { return trim_white_end(trim_white_start(text)); }

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += decode_at(text, pos).length) ++count;
  return count;
}

std::optional<char32_t> first_char(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return decode_at(text, 0).ch;
}

bool starts_with_white(std::string_view text) {
  return !text.empty() && is_white_char(decode_at(text, 0).ch);
}

bool ends_with_white(std::string_view text) {
  return !text.empty() && is_white_char(decode_at(text, previous_start(text, text.size())).ch);
}

std::string_view last_word(std::string_view text) {
  std::size_t word_start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Decoded d = decode_at(text, pos);
    pos += d.length;
    if (is_white_char(d.ch)) word_start = pos;
  }
  return text.substr(word_start);
}

}  // namespace kivo::structure::assembler
