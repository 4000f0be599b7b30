/*
 * Turns PDF text strings into UTF-8, picking the encoding from a leading byte-order mark: FE FF
 * means UTF-16BE, EF BB BF means UTF-8, and anything else is read as PDFDocEncoding one byte at a
 * time. Bad input never fails; each undecodable unit becomes U+FFFD, so the result is always valid
 * UTF-8.
 */
#include "formats/pdf/engine/text_string.hpp"

#include <array>
#include <cstdint>

#include "formats/pdf/engine/page_content.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::pdf::engine {
namespace {

// Stands in for undefined PDFDocEncoding codes and for malformed UTF-16 or UTF-8 input.
constexpr char32_t kReplacement = 0xFFFD;

// PDFDocEncoding codes that differ from Latin-1 (0x18-0x1F and 0x7F-0xA0; 0xAD is undefined).
constexpr std::array<char32_t, 8> kLow = {0x02D8, 0x02C7, 0x02C6, 0x02D9,
                                          0x02DD, 0x02DB, 0x02DA, 0x02DC};
// Indexed by code minus 0x7F over 0x7F to 0xA0, which is 34 codes; for example code 0x80 reads
// kHigh[1].
constexpr std::array<char32_t, 34> kHigh = {
    kReplacement, 0x2022, 0x2020, 0x2021, 0x2026, 0x2014,       0x2013, 0x0192, 0x2044,
    0x2039,       0x203A, 0x2212, 0x2030, 0x201E, 0x201C,       0x201D, 0x2018, 0x2019,
    0x201A,       0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152,       0x0160, 0x0178, 0x017D,
    0x0131,       0x0142, 0x0153, 0x0161, 0x017E, kReplacement, 0x20AC};

char32_t pdfdoc_to_unicode(std::uint8_t code) {
  if (code >= 0x18 && code <= 0x1F)
    return kLow[code - 0x18];
  if (code >= 0x7F && code <= 0xA0)
    return kHigh[code - 0x7F];
  if (code == 0xAD)
    return kReplacement;
  // Every other code keeps its Latin-1 value.
  return code;
}

std::string decode_utf16be(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  bool in_language_escape = false;
  // Starts past the two-byte BOM that decode_text_string has already checked.
  std::size_t pos = 2;
  // Reads only whole 16-bit units; an odd last byte is dealt with after the loop.
  while (pos + 1 < raw.size()) {
    const char32_t unit =
        (static_cast<std::uint8_t>(raw[pos]) << 8) | static_cast<std::uint8_t>(raw[pos + 1]);
    pos += 2;
    // Each ESC toggles the skip state, so everything between a pair is dropped; an unpaired ESC
    // drops the rest of the string.
    if (unit == 0x1B) {  // ESC language-code ESC: a marker, not text
      in_language_escape = !in_language_escape;
      continue;
    }
    if (in_language_escape)
      continue;
    // A high surrogate is paired only when a full unit follows it and that unit is a low
    // surrogate; for example D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && pos + 1 < raw.size()) {
      const char32_t low =
          (static_cast<std::uint8_t>(raw[pos]) << 8) | static_cast<std::uint8_t>(raw[pos + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        pos += 2;
        model::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    model::append_utf8(out, unit);  // a lone surrogate becomes U+FFFD there
  }
  if (pos < raw.size())
    model::append_utf8(out, kReplacement);  // odd trailing byte
  return out;
}

// Length of the valid UTF-8 sequence at raw[pos], or 0.
std::size_t valid_utf8_length(std::string_view raw, std::size_t pos) {
  const auto lead = static_cast<std::uint8_t>(raw[pos]);
  if (lead < 0x80)
    return 1;
  std::size_t len = 0;
  char32_t value = 0;
  char32_t min_value = 0;
  if ((lead & 0xE0) == 0xC0) {
    len = 2;
    value = lead & 0x1F;
    min_value = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3;
    value = lead & 0x0F;
    min_value = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4;
    value = lead & 0x07;
    min_value = 0x10000;
  } else
    return 0;
  // A sequence cut off by the end of the string is invalid.
  if (pos + len > raw.size())
    return 0;
  for (std::size_t idx = 1; idx < len; ++idx) {
    const auto cont = static_cast<std::uint8_t>(raw[pos + idx]);
    if ((cont & 0xC0) != 0x80)
      return 0;
    value = (value << 6) | (cont & 0x3F);
  }
  // Rejects overlong forms (C0 80 yields 0, which is below the minimum 0x80), values beyond
  // U+10FFFF, and encoded surrogates.
  if (value < min_value || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  return len;
}

std::string decode_utf8(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  // Starts past the three-byte BOM.
  std::size_t pos = 3;
  while (pos < raw.size()) {
    const std::size_t len = valid_utf8_length(raw, pos);
    // A bad lead byte costs one U+FFFD and a single byte of input, so decoding resumes at the next
    // byte.
    if (len == 0) {
      model::append_utf8(out, kReplacement);
      ++pos;
    } else {
      // Valid sequences are copied through unchanged rather than re-encoded.
      out.append(raw.substr(pos, len));
      pos += len;
    }
  }
  return out;
}

}  // namespace

std::string decode_text_string(std::string_view raw) {
  // The UTF-16BE mark is checked first; a string with neither mark falls through to
  // PDFDocEncoding.
  if (raw.size() >= 2 && static_cast<std::uint8_t>(raw[0]) == 0xFE &&
      static_cast<std::uint8_t>(raw[1]) == 0xFF) {
    return decode_utf16be(raw);
  }
  if (raw.size() >= 3 && static_cast<std::uint8_t>(raw[0]) == 0xEF &&
      static_cast<std::uint8_t>(raw[1]) == 0xBB && static_cast<std::uint8_t>(raw[2]) == 0xBF) {
    return decode_utf8(raw);
  }
  std::string out;
  out.reserve(raw.size());
  // Each byte becomes exactly one code point, so the result has at least as many bytes as the
  // input.
  for (const char byte : raw)
    model::append_utf8(out, pdfdoc_to_unicode(static_cast<std::uint8_t>(byte)));
  return out;
}

}  // namespace kivo::formats::pdf::engine
