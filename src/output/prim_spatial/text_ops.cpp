#include "output/prim_spatial/text_ops.hpp"

#include <cstdint>

namespace kivo::output::prim_spatial::text_ops {
namespace {

// One decoded character: its code point (0xFFFFFFFF for an invalid byte) and its byte length.
struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 1;
};

constexpr char32_t kInvalid = 0xFFFFFFFF;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the character starting at `pos`; an ill-formed sequence yields one invalid byte.
Decoded decode_at(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return {kInvalid, 1};
  }
  if (pos + length > text.size()) return {kInvalid, 1};
  for (std::size_t idx = 1; idx < length; ++idx) {
    const auto byte = static_cast<unsigned char>(text[pos + idx]);
    if (!is_continuation(byte)) return {kInvalid, 1};
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  const bool overlong = (length == 3 && code_point < 0x800) || (length == 4 && code_point < 0x10000);
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (overlong || surrogate || code_point > 0x10FFFF) return {kInvalid, 1};
  return {code_point, length};
}

// Start of the character that ends just before `end` (end > 0).
std::size_t previous_start(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  const std::size_t floor = end >= 4 ? end - 4 : 0;
  while (start > floor && is_continuation(static_cast<unsigned char>(text[start]))) --start;
  const Decoded decoded = decode_at(text, start);
  if (decoded.code_point != kInvalid && start + decoded.length == end) return start;
  return end - 1;
}

}  // namespace

bool is_white_space(char32_t code_point) {
  if (code_point >= 0x09 && code_point <= 0x0D) return true;
  if (code_point >= 0x2000 && code_point <= 0x200A) return true;
  switch (code_point) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028:
    case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return false;
  }
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t start = previous_start(text, end);
    if (!is_white_space(decode_at(text, start).code_point)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Decoded decoded = decode_at(text, begin);
    if (!is_white_space(decoded.code_point)) break;
    begin += decoded.length;
  }
  return trim_end(text.substr(begin));
}

void trim_end_in_place(std::string& text) { text.resize(trim_end(text).size()); }

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) pos += decode_at(text, pos).length;
  return count;
}

void append_padded(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  const std::size_t chars = char_count(text);
  if (chars < width) out.append(width - chars, ' ');
}

std::string to_valid_utf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Decoded decoded = decode_at(text, pos);
    if (decoded.code_point == kInvalid) {
      valid += "\xEF\xBF\xBD";
    } else {
      valid.append(text.substr(pos, decoded.length));
    }
    pos += decoded.length;
  }
  return valid;
}

void ensure_blank_line(std::string& out) {
  if (out.empty() || out.ends_with("\n\n")) return;
  out += out.ends_with('\n') ? "\n" : "\n\n";
}

}  // namespace kivo::output::prim_spatial::text_ops
