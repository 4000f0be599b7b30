#include "formats/pdf/pages/text/word_gaps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/unicode_text.hpp"

namespace kivo::formats::pdf::pages::text::word_gaps {

bool writes_without_spaces(char32_t ch) noexcept {
  return (ch >= 0x0E00 && ch <= 0x0EFF) ||  // Thai, Lao
         (ch >= 0x1000 && ch <= 0x109F) ||  // Myanmar
         (ch >= 0x1780 && ch <= 0x17FF) ||  // Khmer
         (ch >= 0x2E80 && ch <= 0x9FFF) ||  // CJK radicals, punctuation, kana, ideographs
         (ch >= 0xF900 && ch <= 0xFAFF) ||  // CJK compatibility ideographs
         (ch >= 0xFE30 && ch <= 0xFE4F) ||  // CJK compatibility forms
         (ch >= 0xFF00 && ch <= 0xFFEF) ||  // half-width and full-width forms
         (ch >= 0x20000 && ch <= 0x3FFFF);  // supplementary ideographs
}

bool may_break_between(char32_t before, char32_t after) noexcept {
  // Below U+0300 no character is a combining mark or of a script written without spaces.
  constexpr char32_t kFirstMark = 0x300;
  if (before < kFirstMark && after < kFirstMark)
    return !model::is_white_space(before) && !model::is_white_space(after);
  return !model::is_white_space(before) && !model::is_white_space(after) &&
         !model::is_combining_mark(after) && !writes_without_spaces(before) &&
         !writes_without_spaces(after);
}

bool breaks_before(std::span<const float> gaps_em, std::size_t idx) {
  const std::size_t count = gaps_em.size();
  if (idx == 0 || idx >= count)
    return false;
  const float gap = gaps_em[idx];
  if (!(gap > kWordGapEm))  // NaN and narrow gaps never break
    return false;
  float spacing = std::numeric_limits<float>::infinity();
  const std::size_t first = idx > kSpacingWindow ? idx - kSpacingWindow : 1;
  const std::size_t last = std::min(count - 1, idx + kSpacingWindow);
  for (std::size_t other = first; other <= last; ++other) {
    if (other != idx && !std::isnan(gaps_em[other]))
      spacing = std::min(spacing, gaps_em[other]);
  }
  if (!std::isfinite(spacing) || spacing < 0.0f)
    spacing = 0.0f;
  return gap - spacing > kWordGapEm;
}

std::vector<bool> word_breaks(std::span<const float> gaps_em) {
  std::vector<bool> breaks(gaps_em.size(), false);
  for (std::size_t idx = 1; idx < gaps_em.size(); ++idx)
    breaks[idx] = breaks_before(gaps_em, idx);
  return breaks;
}

}  // namespace kivo::formats::pdf::pages::text::word_gaps
