#pragma once
// Character-level helpers over UTF-8 text for the Document API's results.

#include <cstdint>
#include <limits>
#include <string_view>

namespace kivo::api {

// Number of Unicode scalar values in valid UTF-8 (counts lead bytes; a stray byte counts as one).
inline uint64_t count_chars(std::string_view text) {
  uint64_t count = 0;
  for (unsigned char byte : text) {
    count += (byte & 0xC0) != 0x80;
  }
  return count;
}

// Byte length of the character starting at `offset` (1 for a stray continuation byte), never past the end.
inline size_t utf8_sequence_length(std::string_view text, size_t offset) {
  size_t length = 1;
  while (offset + length < text.size() && (static_cast<unsigned char>(text[offset + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

inline uint32_t saturate_u32(uint64_t value) {
  return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(value);
}

// True when `text` holds only Unicode White_Space characters (or nothing).
bool is_blank(std::string_view text);

// `text` without trailing Unicode White_Space characters.
std::string_view trim_end(std::string_view text);
// `text` without leading and trailing Unicode White_Space characters.
std::string_view trim(std::string_view text);

}  // namespace kivo::api
