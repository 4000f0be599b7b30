/*
 * Decides which characters count as right-to-left or left-to-right letters, counts them to give a
 * span's direction, and turns colour channels into bytes. Left-to-right letters are ASCII letters
 * plus code points from U+00AA up that ICU marks alphabetic, except those in the fixed
 * right-to-left ranges.
 */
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
  if (ch < 0x80)
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
  // Code points from U+0080 to U+00A9 count as non-letters without asking ICU.
  if (ch < 0xAA)
    return false;
  return u_hasBinaryProperty(static_cast<UChar32>(ch), UCHAR_ALPHABETIC) != 0;
}

}  // namespace

bool is_rtl_letter(char32_t ch) noexcept {
  for (const Range& range : kRtlRanges) {
    if (ch >= range.first && ch <= range.last)
      return true;
  }
  return false;
}

DirectionFacts direction_from_letters(std::span<const char32_t> chars) {
  std::size_t rtl = 0;
  std::size_t ltr = 0;
  for (const char32_t ch : chars) {
    // Right-to-left is tested first, so a character in those ranges is never also counted as
    // left-to-right.
    if (is_rtl_letter(ch)) {
      ++rtl;
    } else if (is_ltr_letter(ch)) {
      ++ltr;
    }
  }
  DirectionFacts facts;
  if (rtl > 0)
    facts.direction = ltr > 0 ? model::TextDirection::BiDi : model::TextDirection::Rtl;
  facts.origin = rtl + ltr > 0 ? model::ValueOrigin::Reconstructed : model::ValueOrigin::Estimated;
  return facts;
}

std::uint8_t channel_byte(float value) noexcept {
  const float scaled = value * 255.0f;
  // The negated comparison sends zero, negatives and NaN to 0.
  if (!(scaled > 0.0f))
    return 0;  // also NaN
  if (scaled >= 255.0f)
    return 255;
  // Truncates: 0.5 scales to 127.5 and gives 127.
  return static_cast<std::uint8_t>(scaled);
}

}  // namespace kivo::formats::pdf::pages::text
