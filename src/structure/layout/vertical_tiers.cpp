// Tiers of vertical writing on a page read turned (vertical_tiers.hpp).
#include "structure/layout/vertical_tiers.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::structure::layout {
namespace {

// Of an em: the narrowest gutter between tiers. The cells of a tier's columns follow each other
// without a gap, so only a band no column reaches opens one; punctuation hung below a column's last
// cell narrows the blank cell between tiers to half of it.
constexpr float kMinGutterEm = 0.4f;
// Of an em: the least extent of a tier, along its lines and across them (three columns of three
// cells), so that a stray mark beyond a gutter makes no tier.
constexpr float kMinTierEm = 3.0f;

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
  std::sort(lines.begin(), lines.end(),
            [](const TierLine& a, const TierLine& b) { return a.along.low < b.along.low; });
  std::vector<TierLine> tiers;
  for (const TierLine& line : lines) {
    if (!tiers.empty() && line.along.low < tiers.back().along.high + kMinGutterEm * em_along) {
      TierLine& tier = tiers.back();
      tier.along.high = std::max(tier.along.high, line.along.high);
      tier.across.low = std::min(tier.across.low, line.across.low);
      tier.across.high = std::max(tier.across.high, line.across.high);
    } else {
      tiers.push_back(line);
    }
  }
  if (tiers.size() < 2)
    return {};
  for (const TierLine& tier : tiers) {
    if (tier.along.high - tier.along.low < kMinTierEm * em_along ||
        tier.across.high - tier.across.low < kMinTierEm * em_across)
      return {};
  }
  std::vector<float> cuts;
  cuts.reserve(tiers.size() - 1);
  for (std::size_t idx = 1; idx < tiers.size(); ++idx)
    cuts.push_back((tiers[idx - 1].along.high + tiers[idx].along.low) / 2.0f);
  return cuts;
}

}  // namespace kivo::structure::layout
