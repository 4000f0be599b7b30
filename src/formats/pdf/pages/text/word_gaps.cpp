#include "formats/pdf/pages/text/word_gaps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kivo::formats::pdf::pages::text::word_gaps {

std::vector<bool> word_breaks(std::span<const float> gaps_em) {
  const std::size_t count = gaps_em.size();
  std::vector<bool> breaks(count, false);
  for (std::size_t idx = 1; idx < count; ++idx) {
    const float gap = gaps_em[idx];
    if (!(gap > kWordGapEm))  // NaN and narrow gaps never break
      continue;
    float spacing = std::numeric_limits<float>::infinity();
    const std::size_t first = idx > kSpacingWindow ? idx - kSpacingWindow : 1;
    const std::size_t last = std::min(count - 1, idx + kSpacingWindow);
    for (std::size_t other = first; other <= last; ++other) {
      if (other != idx && !std::isnan(gaps_em[other]))
        spacing = std::min(spacing, gaps_em[other]);
    }
    if (!std::isfinite(spacing) || spacing < 0.0f)
      spacing = 0.0f;
    breaks[idx] = gap - spacing > kWordGapEm;
  }
  return breaks;
}

}  // namespace kivo::formats::pdf::pages::text::word_gaps
