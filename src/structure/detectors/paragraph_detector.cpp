#include "structure/detectors/paragraph_detector.hpp"

#include <algorithm>
#include <limits>

#include "model/number_text.hpp"
#include "structure/detectors/settings_check.hpp"

namespace kivo::structure::detectors {
namespace {

constexpr std::string_view kHintDetector = "ParagraphDetector";

// Median of the gaps (mean of the two middle values for an even count).
float median_of(std::vector<float> values) {
  std::sort(values.begin(), values.end(), model::FloatTotalLess{});
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1)
    return values[middle];
  return (values[middle - 1] + values[middle]) / 2.0f;
}

}  // namespace

std::string_view ParagraphDetector::name() const {
  return "paragraph";
}

std::vector<DetectedHint> ParagraphDetector::detect(std::span<const model::Primitive> primitives,
                                                    const DetectionContext& /*context*/) const {
  // Unhinted text in page order, and per position the number of non-text primitives before it, so
  // "anything but text in between" is one subtraction.
  std::vector<std::size_t> members;
  std::vector<std::size_t> non_text_before(primitives.size() + 1, 0);
  for (std::size_t prim_idx = 0; prim_idx < primitives.size(); ++prim_idx) {
    const model::Primitive& primitive = primitives[prim_idx];
    const bool is_text = primitive.text() != nullptr;
    non_text_before[prim_idx + 1] = non_text_before[prim_idx] + (is_text ? 0 : 1);
    if (is_text && primitive.hints.empty())
      members.push_back(prim_idx);
  }
  auto hint_for = [&](std::size_t prim_idx) {
    return DetectedHint{model::SemanticHint::from_heuristic(model::HintKind::Paragraph{},
                                                            settings_.confidence, kHintDetector),
                        prim_idx};
  };
  std::vector<DetectedHint> hints;
  if (members.empty())
    return hints;
  hints.push_back(hint_for(members.front()));
  if (members.size() == 1)
    return hints;

  std::vector<float> gaps(members.size() - 1);
  for (std::size_t pair = 0; pair + 1 < members.size(); ++pair) {
    const model::BoundingBox& above = primitives[members[pair]].bbox;
    const model::BoundingBox& below = primitives[members[pair + 1]].bbox;
    const float gap = below.y - (above.y + above.height);
    gaps[pair] = gap < 0.0f ? 0.0f : gap;
  }
  const float median = median_of(gaps);
  const float threshold =
      median > 0.0f ? median * settings_.gap_factor : std::numeric_limits<float>::max();
  for (std::size_t pair = 0; pair + 1 < members.size(); ++pair) {
    const std::size_t first = members[pair];
    const std::size_t second = members[pair + 1];
    const bool broken = non_text_before[second] != non_text_before[first + 1];
    if (gaps[pair] > threshold || broken)
      hints.push_back(hint_for(second));
  }
  return hints;
}

std::vector<std::string> ParagraphDetector::validate() {
  std::vector<std::string> messages;
  const Settings defaults;
  if (!(settings_.gap_factor > 0.0f)) {
    messages.push_back(clamped_message("ParagraphDetector", "gap_factor", settings_.gap_factor,
                                       "1.5", "must be > 0.0"));
    settings_.gap_factor = defaults.gap_factor;
  }
  if (!in_unit_range(settings_.confidence)) {
    messages.push_back(clamped_message("ParagraphDetector", "confidence", settings_.confidence,
                                       "0.7", "must be in [0.0, 1.0]"));
    settings_.confidence = defaults.confidence;
  }
  return messages;
}

}  // namespace kivo::structure::detectors
