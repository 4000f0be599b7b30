/*
 * Decodes, encodes, counts and cuts UTF-8 at character boundaries. decode_multibyte_char turns a
 * bad lead, truncation, missing continuation, overlong form, surrogate or value past U+10FFFF into
 * U+FFFD of length one, so each step by the decoded length moves forward. Counting, truncation and
 * previous_char_start build on that step. first_utf8_error checks validity on its own terms and
 * reports where a sequence first goes wrong.
 */
#include "model/utf8.hpp"

namespace kivo::model {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0u) == 0x80u;
}

// Byte offset just after the character that starts at `pos`.
std::size_t next_char(std::string_view text, std::size_t pos) {
  return pos + decode_char(text, pos).length;
}

}  // namespace

DecodedChar decode_multibyte_char(std::string_view text, std::size_t pos) noexcept {
  // A length of one means a bad sequence consumes only its first byte, and the bytes after it are
  // read again as characters of their own; "\xE2\x82x" decodes as two replacements, then 'x'.
  constexpr DecodedChar kIllFormed{0xFFFD, 1};
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80)
    return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0u) == 0xC0u) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0u) == 0xE0u) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8u) == 0xF0u) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return kIllFormed;
  }
  // Checked before any continuation byte is read, so a sequence cut off by the end of the text
  // never reads past it.
  if (length > text.size() - pos)
    return kIllFormed;
  for (std::size_t idx = 1; idx < length; ++idx) {
    const auto byte = static_cast<unsigned char>(text[pos + idx]);
    if (!is_continuation(byte))
      return kIllFormed;
    // Each continuation byte adds six bits; for C3 A9 that is (0x03 << 6) | 0x29 = 0xE9.
    value = (value << 6) | (byte & 0x3Fu);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return kIllFormed;
  return {value, length};
}

std::size_t previous_char_start(std::string_view text, std::size_t end) noexcept {
  // end must be at least 1. At most three continuation bytes are skipped; if the character found
  // does not end exactly at end, the byte before end is returned as a character of its own.
  std::size_t start = end - 1;
  const std::size_t floor = end >= 4 ? end - 4 : 0;
  while (start > floor && is_continuation(static_cast<unsigned char>(text[start])))
    --start;
  return next_char(text, start) == end ? start : end - 1;
}

std::vector<char32_t> decode_utf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar decoded = decode_char(text, pos);
    out.push_back(decoded.code_point);
    pos += decoded.length;
  }
  return out;
}

void append_utf8(std::string& out, char32_t ch) {
  if (!is_scalar_value(ch))
    ch = 0xFFFD;
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) noexcept {
  if (text.size() <= max_bytes)
    return text;
  std::size_t cut = max_bytes;
  // A cut before a lead byte or an ASCII byte already falls on a boundary.
  if (!is_continuation(static_cast<unsigned char>(text[cut])))
    return text.substr(0, cut);
  // text[cut] continues a character; find the lead byte (at most three bytes back) and cut
  // before it when that character reaches past the cut.
  std::size_t start = cut;
  while (start > 0 && cut - start < 3 && is_continuation(static_cast<unsigned char>(text[start])))
    --start;
  // The cut moves back to the lead byte only when that character would straddle it; after a stray
  // run of continuation bytes it stays put. For example, "ab\xC3\xA9" with max_bytes 3 becomes
  // "ab".
  if (!is_continuation(static_cast<unsigned char>(text[start])) && next_char(text, start) > cut)
    cut = start;
  return text.substr(0, cut);
}

std::size_t utf8_char_count(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos = next_char(text, pos))
    ++count;
  return count;
}

std::string truncate_chars(std::string_view text, std::size_t max) {
  std::size_t pos = 0;
  for (std::size_t count = 0; pos < text.size() && count < max; ++count)
    pos = next_char(text, pos);
  // If max characters reach the end, the text fits and is returned without an ellipsis.
  if (pos >= text.size())
    return std::string(text);
  std::string out(text.substr(0, pos));
  out += kEllipsis;
  return out;
}

std::string truncate_bytes(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes)
    return std::string(text);
  std::string out(utf8_prefix(text, max_bytes));
  // The ellipsis goes after the byte prefix, so the result can be up to three bytes longer than
  // max_bytes.
  out += kEllipsis;
  return out;
}

std::optional<Utf8Error> first_utf8_error(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
      ++pos;
      continue;
    }
    std::size_t width = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      width = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      width = 3;
      if (lead == 0xE0)
        second_low = 0xA0;  // shorter forms are overlong
      if (lead == 0xED)
        second_high = 0x9F;  // D800..DFFF are surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      width = 4;
      if (lead == 0xF0)
        second_low = 0x90;
      if (lead == 0xF4)
        second_high = 0x8F;  // beyond U+10FFFF
    } else {
      return Utf8Error{pos, 1};
    }
    for (std::size_t offset = 1; offset < width; ++offset) {
      if (pos + offset >= text.size())
        return Utf8Error{pos, 0};
      const auto byte = static_cast<unsigned char>(text[pos + offset]);
      // Only the second byte has a narrowed range; later continuation bytes accept 80 to BF.
      const unsigned char low = offset == 1 ? second_low : 0x80;
      const unsigned char high = offset == 1 ? second_high : 0xBF;
      if (byte < low || byte > high)
        return Utf8Error{pos, offset};
    }
    pos += width;
  }
  return std::nullopt;
}

bool is_valid_utf8(std::string_view text) noexcept {
  return !first_utf8_error(text).has_value();
}

}  // namespace kivo::model
