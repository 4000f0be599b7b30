/*
 * Counts text font sizes in buckets of a tenth of a point. From the counts it answers two
 * questions: which size is most common, and whether a size is among the largest. record is the one
 * place `counts` and `total` grow; record_page feeds it every text primitive.
 */
#include "structure/engine/font_histogram.hpp"

#include "model/number_text.hpp"

namespace kivo::structure::engine {

std::uint32_t FontHistogram::size_key(float size_pt) {
  // Example: 11.96 pt gives 119.6, which rounds to key 120 and reads back as 12.0.
  return model::saturating_round<std::uint32_t>(size_pt * 10.0f);
}

void FontHistogram::record(float size_pt) {
  ++counts[size_key(size_pt)];
  ++total;
}

void FontHistogram::record_page(std::span<const model::Primitive> primitives) {
  for (const model::Primitive& primitive : primitives) {
    if (const auto* text = primitive.kind.get_if<model::primitive_kind::Text>())
      record(text->font_size);
  }
}

std::optional<float> FontHistogram::body_font_size() const {
  if (counts.empty())
    return std::nullopt;
  // Deterministic among ties (the map's iteration order is unspecified): the smallest key wins.
  std::uint32_t best_key = 0;
  std::uint64_t best_count = 0;
  bool have_best = false;
  for (const auto& [key, count] : counts) {
    // `have_best` lets the first entry win outright, whatever its count.
    if (!have_best || count > best_count || (count == best_count && key < best_key)) {
      best_key = key;
      best_count = count;
      have_best = true;
    }
  }
  return static_cast<float>(best_key) / 10.0f;
}

bool FontHistogram::is_in_top_percentile(float size_pt, float percentile) const {
  if (total == 0)
    return false;
  const std::uint32_t threshold_key = size_key(size_pt);
  std::uint64_t at_or_above = 0;
  for (const auto& [key, count] : counts) {
    if (key >= threshold_key)
      at_or_above += count;
  }
  // The size's own bucket counts as above. Example: 4 of 100 sizes at or above it gives 0.04, so a
  // percentile of 0.05 yields true and 0.03 yields false.
  return static_cast<double>(percentile) >=
         static_cast<double>(at_or_above) / static_cast<double>(total);
}

}  // namespace kivo::structure::engine
