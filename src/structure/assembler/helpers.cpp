#include "structure/assembler/helpers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/number_text.hpp"
#include "structure/assembler/visual.hpp"

namespace kivo::structure::assembler {
namespace {

// Fewer counted text primitives than this say nothing about the body size.
constexpr std::uint64_t kMinHistogramTotal = 20;
// Sizes at or below this many points are never compared with the body size.
constexpr float kMinComparableSize = 3.0f;
// A heading within this relative distance of the body size is body text.
constexpr float kBodySizeTolerance = 0.05f;

}  // namespace

std::string primitive_text(const model::Primitive& primitive) {
  if (const auto* text = primitive.kind.get_if<model::PrimitiveKind::Text>())
    return text->content;
  if (const auto* image = primitive.kind.get_if<model::PrimitiveKind::Image>())
    return image->alt_text.value_or("");
  return {};
}

model::StructureSource primitive_source(const model::Primitive& primitive) {
  if (!primitive.hints.empty()) {
    const model::SemanticHint& first = primitive.hints.front();
    if (const auto* heuristic = first.source.get_if<model::HintSource::HeuristicInferred>()) {
      return model::StructureSource::heuristic(heuristic->name(), first.confidence);
    }
  }
  return model::StructureSource::hint_assembled();
}

std::uint32_t FontSizeHistogram::key(float size_pt) {
  return model::saturating_round<std::uint32_t>(size_pt * 10.0f);
}

void FontSizeHistogram::record(float size_pt) {
  const std::uint32_t size_key = key(size_pt);
  std::uint32_t& count = counts_[size_key];
  if (count == std::numeric_limits<std::uint32_t>::max())
    return;  // saturated: total stays the sum
  ++count;
  ++total_;
  // Counts only grow, so the most frequent key can be kept up to date here.
  if (count > best_count_ || (count == best_count_ && size_key < best_key_)) {
    best_count_ = count;
    best_key_ = size_key;
  }
}

std::uint32_t FontSizeHistogram::count(float size_pt) const {
  const auto found = counts_.find(key(size_pt));
  return found == counts_.end() ? 0 : found->second;
}

float FontSizeHistogram::body_size() const {
  return static_cast<float>(best_key_) / 10.0f;
}

bool should_demote_heading(const FontSizeHistogram& histogram, const model::Primitive& primitive) {
  const auto* text = primitive.kind.get_if<model::PrimitiveKind::Text>();
  if (text == nullptr)
    return false;
  if (!heading_text_looks_valid(text->content))
    return true;
  if (histogram.total() < kMinHistogramTotal)
    return false;
  const float body = histogram.body_size();
  const float size = text->font_size;
  return size > kMinComparableSize && body > kMinComparableSize &&
         std::fabs(size / body - 1.0f) < kBodySizeTolerance;
}

}  // namespace kivo::structure::assembler
