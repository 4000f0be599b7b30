#include "formats/pdf/engine/free_text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include "model/utf8.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

// Of the font size: the width taken for a glyph and for a space, the line's height, and the
// margin a viewer keeps inside the box.
constexpr float kGlyphEm = 0.5F;
constexpr float kSpaceEm = 0.25F;
constexpr float kLineEm = 1.2F;
constexpr float kMarginPt = 2.0F;
// The box of a glyph reaches this share of the size below and above its baseline.
constexpr float kDescentEm = 0.2F;
constexpr float kAscentEm = 0.8F;

float em_width(char32_t ch) {
  return ch == U' ' ? kSpaceEm : kGlyphEm;
}

// The logical lines of the text: split at CR, LF and CR LF, and at the Unicode line and paragraph
// separators.
std::vector<std::u32string> logical_lines(std::string_view contents) {
  const std::vector<char32_t> text = model::decode_utf8(contents);
  std::vector<std::u32string> lines(1);
  for (std::size_t idx = 0; idx < text.size(); ++idx) {
    const char32_t ch = text[idx];
    if (ch == U'\r' || ch == U'\n' || ch == 0x2028 || ch == 0x2029) {
      if (ch == U'\r' && idx + 1 < text.size() && text[idx + 1] == U'\n')
        ++idx;
      lines.emplace_back();
      continue;
    }
    lines.back().push_back(ch < 0x20 || ch == 0x7F ? U' ' : ch);
  }
  return lines;
}

// Breaks one logical line between words where it would run past `width_em`; a word longer than
// the line stays whole on a line of its own.
std::vector<std::u32string> wrapped(const std::u32string& line, float width_em) {
  std::vector<std::u32string> out(1);
  float used = 0.0F;
  std::size_t pos = 0;
  while (pos < line.size()) {
    std::size_t end = pos;
    while (end < line.size() && line[end] != U' ')
      ++end;
    while (end < line.size() && line[end] == U' ')
      ++end;
    float word = 0.0F;
    float word_ink = 0.0F;  // without its trailing spaces
    for (std::size_t idx = pos; idx < end; ++idx) {
      word += em_width(line[idx]);
      if (line[idx] != U' ')
        word_ink = word;
    }
    if (used > 0.0F && used + word_ink > width_em) {
      out.emplace_back();
      used = 0.0F;
    }
    out.back().append(line, pos, end - pos);
    used += word;
    pos = end;
  }
  for (std::u32string& each : out) {
    while (!each.empty() && each.back() == U' ')
      each.pop_back();
  }
  return out;
}

// The line in visual order: the Unicode bidirectional algorithm over it, its direction taken
// from its first strong letter, right-to-left runs turned and their brackets mirrored.
std::u32string visual_order(const std::u32string& line) {
  if (std::none_of(line.begin(), line.end(), [](char32_t ch) {
        const UCharDirection dir = u_charDirection(static_cast<UChar32>(ch));
        return dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC;
      }))
    return line;
  std::u16string units;
  std::vector<std::size_t> char_of_unit;
  for (std::size_t idx = 0; idx < line.size(); ++idx) {
    const char32_t ch = line[idx];
    if (ch > 0xFFFF) {
      units.push_back(static_cast<char16_t>(0xD7C0 + (ch >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 | (ch & 0x3FF)));
      char_of_unit.push_back(idx);
      char_of_unit.push_back(idx);
    } else {
      units.push_back(static_cast<char16_t>(ch));
      char_of_unit.push_back(idx);
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status);
  if (bidi == nullptr || U_FAILURE(status)) {
    ubidi_close(bidi);
    return line;
  }
  ubidi_setPara(bidi, reinterpret_cast<const UChar*>(units.data()),
                static_cast<int32_t>(units.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
  std::vector<int32_t> logical_of(units.size());
  if (U_SUCCESS(status))
    ubidi_getVisualMap(bidi, logical_of.data(), &status);
  std::u32string out;
  if (U_SUCCESS(status)) {
    std::size_t last = line.size();
    for (const int32_t unit : logical_of) {
      const std::size_t idx = char_of_unit[static_cast<std::size_t>(unit)];
      if (idx == last)
        continue;  // the second half of a surrogate pair
      last = idx;
      const bool turned = (ubidi_getLevelAt(bidi, unit) & 1) != 0;
      const char32_t ch = line[idx];
      out.push_back(turned ? static_cast<char32_t>(u_charMirror(static_cast<UChar32>(ch))) : ch);
    }
  }
  ubidi_close(bidi);
  return out.size() == line.size() ? out : line;
}

}  // namespace

std::vector<TextChar> lay_out_free_text(std::string_view contents, const FreeTextFrame& frame) {
  std::vector<TextChar> out;
  const float size = frame.font_size;
  const double left = frame.rect.x + kMarginPt;
  const double width = frame.rect.width - 2.0 * kMarginPt;
  if (!(size > 0.0F) || !(width > 0.0) || !std::isfinite(width) || !std::isfinite(left))
    return out;
  double baseline = frame.rect.y + frame.rect.height - kMarginPt - kAscentEm * size;
  for (const std::u32string& logical : logical_lines(contents)) {
    for (const std::u32string& line : wrapped(logical, static_cast<float>(width / size))) {
      const std::u32string shown = visual_order(line);
      float line_em = 0.0F;
      for (const char32_t ch : shown)
        line_em += em_width(ch);
      const double room = width - line_em * size;
      double x = left;
      if (frame.quadding == 1 && room > 0.0)
        x += room / 2.0;
      else if (frame.quadding == 2 && room > 0.0)
        x += room;
      for (const char32_t ch : shown) {
        const float advance = em_width(ch) * size;
        TextChar glyph;
        glyph.unicode = ch;
        glyph.origin_x = x;
        glyph.origin_y = baseline;
        glyph.box = Box{x, baseline - kDescentEm * size, advance, (kDescentEm + kAscentEm) * size};
        glyph.font_size = size;
        glyph.advance = advance;
        glyph.fill = Rgb{};
        out.push_back(glyph);
        x += advance;
      }
      baseline -= kLineEm * size;
    }
  }
  return out;
}

float default_appearance_size(std::string_view appearance, float fallback) noexcept {
  const std::size_t tf = appearance.find("Tf");
  if (tf == std::string_view::npos)
    return fallback;
  std::size_t end = tf;
  while (end > 0 && appearance[end - 1] == ' ')
    --end;
  std::size_t start = end;
  while (start > 0 && (std::isdigit(static_cast<unsigned char>(appearance[start - 1])) != 0 ||
                       appearance[start - 1] == '.'))
    --start;
  float size = 0.0F;
  const auto [ptr, ec] = std::from_chars(appearance.data() + start, appearance.data() + end, size);
  if (ec != std::errc{} || ptr != appearance.data() + end || !(size > 0.0F) || size > 1000.0F)
    return fallback;
  return size;
}

}  // namespace kivo::formats::pdf::engine::detail
