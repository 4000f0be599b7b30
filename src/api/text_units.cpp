/*
 * Tests UTF-8 text for blankness and trims it by Unicode white space. Each function steps over the
 * text one UTF-8 sequence at a time, decodes the sequence with decode_short and tests the code
 * point with is_white_space. is_blank and trim take each sequence's length from
 * utf8_sequence_length, while trim_end walks backward over continuation bytes to find where the
 * last sequence starts.
 */
#include "api/text_units.hpp"

namespace kivo::api {
namespace {

bool is_white_space(char32_t code_point) {
  return (code_point >= 0x09 && code_point <= 0x0D) || code_point == 0x20 || code_point == 0x85 ||
         code_point == 0xA0 || code_point == 0x1680 || (code_point >= 0x2000 && code_point <= 0x200A) ||
         code_point == 0x2028 || code_point == 0x2029 || code_point == 0x202F || code_point == 0x205F ||
         code_point == 0x3000;
}

// The code point of the (at most three-byte) sequence text[offset, offset + length); 0xFFFD otherwise.
// Every White_Space character fits in three bytes, so longer sequences never match.
char32_t decode_short(std::string_view text, size_t offset, size_t length) {
  auto byte = [&](size_t index) { return static_cast<unsigned char>(text[offset + index]); };
  // The lead byte's marker bits are masked off and the payload bits joined: C2 A0 gives (0x02 <<
  // 6) | 0x20 = 0xA0, which is_white_space accepts.
  switch (length) {
    case 1:
      return byte(0) < 0x80 ? byte(0) : 0xFFFD;
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return 0xFFFD;
  }
}

}  // namespace

bool is_blank(std::string_view text) {
  // Empty text holds no other character and counts as blank.
  for (size_t offset = 0; offset < text.size();) {
    size_t length = utf8_sequence_length(text, offset);
    if (!is_white_space(decode_short(text, offset, length))) {
      return false;
    }
    offset += length;
  }
  return true;
}

std::string_view trim_end(std::string_view text) {
  size_t end = text.size();
  while (end > 0) {
    size_t start = end - 1;
    // Steps back over at most three continuation bytes (10xxxxxx) to the start of the last
    // sequence: for "a" C2 A0 it stops at C2, decodes 0xA0 and trims to "a".
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) {
      --start;
    }
    if (!is_white_space(decode_short(text, start, end - start))) {
      break;
    }
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) {
  text = trim_end(text);
  size_t start = 0;
  while (start < text.size()) {
    size_t length = utf8_sequence_length(text, start);
    if (!is_white_space(decode_short(text, start, length))) {
      break;
    }
    start += length;
  }
  return text.substr(start);
}

}  // namespace kivo::api
