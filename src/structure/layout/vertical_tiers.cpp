// Tiers of vertical writing on a page read turned (vertical_tiers.hpp).
#include "structure/layout/vertical_tiers.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::structure::layout {
namespace {

// Of an em: the narrowest gutter between tiers. The cells of a tier's columns follow each other
// without a gap, so only a band no column reaches opens one; punctuation hung below a column's last
// cell narrows the blank cell between tiers to half of it.
constexpr float kMinGutterEm = 0.4f;
struct Extent {
  float low = 0.0f;
  float high = 0.0f;
};

// A line of vertical writing: its extent along the line and across it.
struct TierLine {
  Extent along;
  Extent across;
};

float median(std::vector<float> values) {
  const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), mid, values.end());
  return *mid;
}

bool finite_box(const model::BoundingBox& box) {
  return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) &&
         std::isfinite(box.height) && box.width > 0.0f && box.height > 0.0f;
}

}  // namespace

std::vector<TierBand> tier_bands(std::vector<TierBand> extents, float em) {
  std::sort(extents.begin(), extents.end(),
            [](const TierBand& a, const TierBand& b) { return a.low < b.low; });
  std::vector<TierBand> bands;
  for (const TierBand& extent : extents) {
    if (!bands.empty() && extent.low < bands.back().high + kMinGutterEm * em)
      bands.back().high = std::max(bands.back().high, extent.high);
    else
      bands.push_back(extent);
  }
  if (bands.size() < 2)
    return {};
  for (const TierBand& band : bands) {
    if (band.high - band.low < kMinTierEm * em)
      return {};
  }
  return bands;
}

std::vector<float> vertical_tier_cuts(std::span<const model::Primitive> primitives) {
  // Most pages hold no vertical writing at all: no text needs reading.
  const bool written_down =
      std::any_of(primitives.begin(), primitives.end(), [](const model::Primitive& primitive) {
        const model::PrimitiveKind::Text* text = primitive.text();
        return text != nullptr && text->direction == model::TextDirection::Ttb;
      });
  if (!written_down)
    return {};
  std::vector<TierLine> lines;
  std::vector<float> ems_along;
  std::vector<float> ems_across;
  std::size_t texts = 0;
  std::size_t chars = 0;
  std::size_t cjk = 0;
  for (const model::Primitive& primitive : primitives) {
    const model::PrimitiveKind::Text* text = primitive.text();
    if (text == nullptr || !finite_box(primitive.bbox))
      continue;
    std::size_t visible = 0;
    std::size_t ideographs = 0;
    const std::string_view content = text->content;
    for (std::size_t pos = 0; pos < content.size();) {
      const model::DecodedChar decoded = model::decode_char(content, pos);
      pos += decoded.length;
      if (model::is_white_space(decoded.code_point))
        continue;
      ++visible;
      ideographs += model::is_cjk(decoded.code_point) ? 1 : 0;
    }
    if (visible == 0)
      continue;
    ++texts;
    if (text->direction != model::TextDirection::Ttb)
      continue;
    const model::BoundingBox& box = primitive.bbox;
    lines.push_back({{box.x, box.x + box.width}, {box.y, box.y + box.height}});
    ems_along.push_back(box.width / static_cast<float>(visible));
    ems_across.push_back(box.height);
    chars += visible;
    cjk += ideographs;
  }
  // A page of vertical writing: most of its text written down, most of that CJK.
  if (lines.size() < 2 || 2 * lines.size() <= texts || 2 * cjk <= chars)
    return {};
  const float em_along = median(std::move(ems_along));
  const float em_across = median(std::move(ems_across));
  if (!(em_along > 0.0f) || !(em_across > 0.0f))
    return {};
  std::vector<TierBand> extents;
  extents.reserve(lines.size());
  for (const TierLine& line : lines)
    extents.push_back({line.along.low, line.along.high});
  const std::vector<TierBand> bands = tier_bands(std::move(extents), em_along);
  if (bands.empty())
    return {};
  // Each tier's extent across its lines: a line lies wholly within the band it starts in.
  std::vector<Extent> across(bands.size(), {std::numeric_limits<float>::infinity(),
                                            -std::numeric_limits<float>::infinity()});
  for (const TierLine& line : lines) {
    const auto after = std::upper_bound(
        bands.begin(), bands.end(), line.along.low,
        [](float value, const TierBand& band) { return value < band.low; });
    Extent& extent = across[static_cast<std::size_t>(after - bands.begin()) - 1];
    extent.low = std::min(extent.low, line.across.low);
    extent.high = std::max(extent.high, line.across.high);
  }
  for (const Extent& extent : across) {
    if (extent.high - extent.low < kMinTierEm * em_across)
      return {};
  }
  std::vector<float> cuts;
  cuts.reserve(bands.size() - 1);
  for (std::size_t idx = 1; idx < bands.size(); ++idx)
    cuts.push_back((bands[idx - 1].high + bands[idx].low) / 2.0f);
  return cuts;
}

}  // namespace kivo::structure::layout
