#include "structure/text_util.hpp"

#include <cstdint>

namespace kivo::structure {
namespace {

bool is_white_space(char32_t cp) {
  switch (cp) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0020: case 0x0085: case 0x00A0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

// Decodes the code point starting at text[pos]; sets `length` to its byte length. Malformed or truncated
// sequences decode as U+FFFD of length 1 (never white space).
char32_t decode_at(std::string_view text, std::size_t pos, std::size_t& length) {
  const auto lead = static_cast<std::uint8_t>(text[pos]);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  if (pos + extra >= text.size()) return 0xFFFD;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[pos + i]);
    if ((byte & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte & 0x3F);
  }
  length = extra + 1;
  return cp;
}

// Start of the code point that ends at byte end - 1 (walks back over at most three continuation bytes).
std::size_t last_char_start(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  for (int steps = 0; steps < 3 && start > 0; ++steps) {
    if ((static_cast<std::uint8_t>(text[start]) & 0xC0) != 0x80) break;
    --start;
  }
  return start;
}

}  // namespace

std::string_view trim_end_white_space(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t start = last_char_start(text, end);
    std::size_t length = 0;
    const char32_t cp = decode_at(text, start, length);
    if (start + length != end || !is_white_space(cp)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t length = 0;
    if (!is_white_space(decode_at(text, begin, length))) break;
    begin += length;
  }
  return trim_end_white_space(text.substr(begin));
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace kivo::structure
