// Tiers of vertical writing stacked for the layout renderers (vertical_tiers.hpp).
#include "output/spatial/vertical_tiers.hpp"
#include "model/unicode_text.hpp"
#include "structure/layout/vertical_tiers.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>

namespace kivo::output::spatial::vertical_tiers {
namespace {

// The tiers are cut as the tree cuts them (structure/layout/vertical_tiers.hpp), in the median font
// size; a tier also spans at least kMinTierEm across its lines.
using structure::layout::kMinTierEm;
using structure::layout::TierBand;
// Of the median font size: the blank between one tier's last line and the next tier's first.
constexpr float kTierGapEm = 1.0f;

// A character of the page's lines: visible, reading along the turned lines and not laid flat
// from a run set across them (a header over the columns), with a usable box.
bool on_lines(const PdfChar& c) {
  return c.ch > 0x20 && !(c.ch >= 0x7F && c.ch <= 0xA0) && (c.quarter_turns & 3u) == 0 &&
         c.turned_run == 0 && std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.width) &&
         std::isfinite(c.height) && c.width >= 0.0f && c.height >= 0.0f;
}

using Span = TierBand;

float median(std::vector<float> values) {
  if (values.empty())
    return 0.0f;
  const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), mid, values.end());
  return *mid;
}

// The tier whose extent holds x, or -1 for a gutter; with `to_gutter_middle` each tier's extent
// reaches to the middle of the gutters beside it (and the first and last tier beyond the page).
// The tiers stand in order along the lines.
std::ptrdiff_t tier_of(const std::vector<Tier>& tiers, float x, bool to_gutter_middle) {
  const auto after =
      std::upper_bound(tiers.begin(), tiers.end(), x,
                       [](float value, const Tier& tier) { return value < tier.left; });
  std::ptrdiff_t idx =
      std::distance(tiers.begin(), after) - 1;  // the last tier starting at x or before
  if (!to_gutter_middle)
    return idx >= 0 && x <= tiers[static_cast<std::size_t>(idx)].right ? idx : -1;
  if (idx < 0)
    return tiers.empty() ? -1 : 0;
  const auto next = static_cast<std::size_t>(idx) + 1;
  if (next < tiers.size() && x > 0.5f * (tiers[next - 1].right + tiers[next].left))
    ++idx;
  return idx;
}

}  // namespace

std::vector<Tier> find_tiers(const std::vector<PdfChar>& chars, std::uint8_t turns) {
  if ((turns & 3u) == 0)
    return {};
  std::vector<Span> along;
  std::vector<float> sizes;
  std::size_t cjk = 0;
  for (const PdfChar& c : chars) {
    if (!on_lines(c))
      continue;
    along.push_back({c.x, c.x + c.width});
    sizes.push_back(em_of(c));
    cjk += model::is_cjk(c.ch) ? 1 : 0;
  }
  if (2 * cjk <= along.size())
    return {};  // a page set sideways, not vertical writing
  const float em = median(std::move(sizes));
  if (!(em > 0.0f))
    return {};
  const std::vector<TierBand> blocks = structure::layout::tier_bands(std::move(along), em);
  if (blocks.empty())
    return {};
  std::vector<Tier> tiers;
  tiers.reserve(blocks.size());
  for (const TierBand& block : blocks)
    tiers.push_back({block.low, block.high, 0.0f, 0.0f});
  // Each tier's extent across its lines; a tier too small to be one ends the search.
  std::vector<Span> across(tiers.size(), {std::numeric_limits<float>::infinity(),
                                          -std::numeric_limits<float>::infinity()});
  for (const PdfChar& c : chars) {
    if (!on_lines(c))
      continue;
    const std::ptrdiff_t idx = tier_of(tiers, c.x + 0.5f * c.width, false);
    if (idx < 0)
      continue;
    Span& span = across[static_cast<std::size_t>(idx)];
    span.low = std::min(span.low, c.y);
    span.high = std::max(span.high, c.y + c.height);
  }
  for (const Span& span : across) {
    if (!(span.high - span.low >= kMinTierEm * em))
      return {};
  }
  float bottom = across[0].low;
  for (std::size_t idx = 1; idx < tiers.size(); ++idx) {
    tiers[idx].dx = tiers[0].left - tiers[idx].left;
    tiers[idx].dy = bottom - kTierGapEm * em - across[idx].high;
    bottom = across[idx].low + tiers[idx].dy;
  }
  return tiers;
}

void stack_chars(std::vector<PdfChar>& chars, const std::vector<Tier>& tiers) {
  if (tiers.empty())
    return;
  // The tier of each turned run laid flat, by its first character: a run moves whole.
  std::vector<std::ptrdiff_t> run_tier;
  for (PdfChar& c : chars) {
    std::ptrdiff_t idx = -1;
    if (c.turned_run != 0) {
      if (run_tier.size() <= c.turned_run)
        run_tier.resize(static_cast<std::size_t>(c.turned_run) + 1, -2);
      std::ptrdiff_t& tier = run_tier[c.turned_run];
      if (tier == -2)
        tier = tier_of(tiers, c.x + 0.5f * c.width, false);
      idx = tier;
    } else {
      idx = tier_of(tiers, c.x + 0.5f * c.width, false);
    }
    if (idx <= 0)
      continue;
    c.x += tiers[static_cast<std::size_t>(idx)].dx;
    c.y += tiers[static_cast<std::size_t>(idx)].dy;
  }
}

void stack_segments(std::vector<rules::RuleSegment>& segments, const std::vector<Tier>& tiers) {
  if (tiers.empty())
    return;
  std::erase_if(segments, [&](const rules::RuleSegment& s) {
    const float low = std::min(s.x1, s.x2);
    const float high = std::max(s.x1, s.x2);
    for (std::size_t idx = 1; idx < tiers.size(); ++idx) {
      if (low >= tiers[idx - 1].right && high <= tiers[idx].left)
        return true;
    }
    return false;
  });
  for (rules::RuleSegment& s : segments) {
    const std::ptrdiff_t first = tier_of(tiers, std::min(s.x1, s.x2), true);
    const std::ptrdiff_t last = tier_of(tiers, std::max(s.x1, s.x2), true);
    if (first <= 0 || first != last)
      continue;
    const Tier& tier = tiers[static_cast<std::size_t>(first)];
    s.x1 += tier.dx;
    s.x2 += tier.dx;
    s.y1 += tier.dy;
    s.y2 += tier.dy;
  }
}

}  // namespace kivo::output::spatial::vertical_tiers
