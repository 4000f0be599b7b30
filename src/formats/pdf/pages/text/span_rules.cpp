#include "formats/pdf/pages/text/span_rules.hpp"

#include <cmath>

#include <unicode/uchar.h>

namespace kivo::formats::pdf::pages::text {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

constexpr Range kRtlRanges[] = {{0x0590, 0x05FF}, {0x0600, 0x06FF}, {0x0750, 0x077F},
                                {0x08A0, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}};

bool is_ltr_letter(char32_t ch) {
  if (ch < 0x80) return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
  if (ch < 0xAA) return false;
  return u_hasBinaryProperty(static_cast<UChar32>(ch), UCHAR_ALPHABETIC) != 0;
}

// Length of the UTF-8 sequence at text[pos] and its value; 0 for an invalid sequence.
std::size_t next_scalar(std::string_view text, std::size_t pos, char32_t& value) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    value = lead;
    return 1;
  }
  std::size_t len = 0;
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
  } else {
    return 0;
  }
  if (pos + len > text.size()) return 0;
  for (std::size_t idx = 1; idx < len; ++idx) {
    const auto cont = static_cast<unsigned char>(text[pos + idx]);
    if ((cont & 0xC0) != 0x80) return 0;
    value = (value << 6) | (cont & 0x3F);
  }
  if (value < min_value || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

bool is_white_space(char32_t ch) noexcept {
  return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
         (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
         ch == 0x3000;
}

bool is_rtl_letter(char32_t ch) noexcept {
  for (const Range& range : kRtlRanges) {
    if (ch >= range.first && ch <= range.last) return true;
  }
  return false;
}

DirectionFacts direction_from_letters(std::span<const char32_t> chars) {
  std::size_t rtl = 0;
  std::size_t ltr = 0;
  for (const char32_t ch : chars) {
    if (is_rtl_letter(ch)) {
      ++rtl;
    } else if (is_ltr_letter(ch)) {
      ++ltr;
    }
  }
  DirectionFacts facts;
  if (rtl > 0) facts.direction = ltr > 0 ? model::TextDirection::BiDi : model::TextDirection::Rtl;
  facts.origin = rtl + ltr > 0 ? model::ValueOrigin::Reconstructed : model::ValueOrigin::Estimated;
  return facts;
}

std::uint8_t channel_byte(float value) noexcept {
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f)) return 0;  // also NaN
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint8_t>(scaled);
}

std::vector<char32_t> decode_utf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t value = 0;
    const std::size_t len = next_scalar(text, pos, value);
    if (len == 0) {
      out.push_back(0xFFFD);
      ++pos;
    } else {
      out.push_back(value);
      pos += len;
    }
  }
  return out;
}

void append_utf8(std::string& out, char32_t ch) {
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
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

std::string_view trim_white_space(std::string_view text) {
  // Walk scalar by scalar from the front; from the back, step over continuation bytes.
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t value = 0;
    const std::size_t len = next_scalar(text, begin, value);
    if (len == 0 || !is_white_space(value)) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    char32_t value = 0;
    const std::size_t len = next_scalar(text, start, value);
    if (len != end - start || !is_white_space(value)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace kivo::formats::pdf::pages::text
