#include "structure/detectors/heading/heading_detector.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "structure/detectors/heading/helpers.hpp"
#include "structure/detectors/settings_check.hpp"

namespace kivo::structure::detectors {
namespace {

constexpr std::string_view kHintDetector = "HeadingDetector";
constexpr std::uint8_t kBoldRuleLevel = 2;
constexpr float kCapitalsConfidence = 0.72f;
constexpr float kTitleConfidence = 0.71f;

// Share of the histogram at or above a size, answered from suffix sums over the sorted keys.
class SizeShares {
 public:
  explicit SizeShares(const engine::FontHistogram& histogram) : total_(histogram.total) {
    keys_.assign(histogram.counts.begin(), histogram.counts.end());
    std::sort(keys_.begin(), keys_.end());
    at_or_above_.assign(keys_.size() + 1, 0);
    for (std::size_t idx = keys_.size(); idx-- > 0;)
      at_or_above_[idx] = at_or_above_[idx + 1] + keys_[idx].second;
  }

  // The share of recorded sizes whose key is at least this size's key is at most `percentile`;
  // never for an empty histogram.
  bool is_rare(float size, float percentile) const {
    if (total_ == 0)
      return false;
    const std::uint32_t key = engine::FontHistogram::size_key(size);
    const auto first = std::lower_bound(
        keys_.begin(), keys_.end(), key,
        [](const auto& entry, std::uint32_t wanted) { return entry.first < wanted; });
    const std::uint64_t count = at_or_above_[static_cast<std::size_t>(first - keys_.begin())];
    return static_cast<double>(percentile) >=
           static_cast<double>(count) / static_cast<double>(total_);
  }

 private:
  std::uint64_t total_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> keys_;
  std::vector<std::uint64_t> at_or_above_;
};

bool is_capitals_line(const heading::TextCensus& census) {
  return census.chars >= 3 && census.chars <= 60 && !census.has_colon && census.letters > 0 &&
         census.capitals == census.letters;
}

bool is_title_like(const heading::TextCensus& census) {
  return census.chars >= 3 && census.chars <= 50 && census.words <= 6 && !census.has_colon &&
         !census.has_comma && census.last != U'.' && heading::is_upper_start(census.first);
}

}  // namespace

std::string_view HeadingDetector::name() const {
  return "heading";
}

std::vector<DetectedHint> HeadingDetector::detect(std::span<const model::Primitive> primitives,
                                                  const DetectionContext& context) const {
  std::vector<DetectedHint> hints;
  const std::optional<float> body_size = context.font_histogram.body_font_size();
  if (!body_size)
    return hints;
  const std::vector<heading::LevelEntry> levels =
      heading::build_level_map(primitives, *body_size, settings_.min_size_ratio);
  const SizeShares shares(context.font_histogram);

  for (std::size_t prim_idx = 0; prim_idx < primitives.size(); ++prim_idx) {
    const model::Primitive& primitive = primitives[prim_idx];
    const model::PrimitiveKind::Text* text = primitive.text();
    if (text == nullptr || !primitive.hints.empty())
      continue;
    const heading::TextCensus census = heading::census_of(text->content);
    if (census.chars < settings_.min_chars || census.chars > settings_.max_chars)
      continue;
    if (census.chars > 0 && 5 * census.letters < 2 * census.chars)  // under 40 % letters
      continue;
    const bool size_heading = text->font_size >= *body_size * settings_.min_size_ratio &&
                              shares.is_rare(text->font_size, settings_.percentile);
    std::uint8_t level = kBoldRuleLevel;
    float confidence = 0.0f;
    if (size_heading) {
      level = heading::level_for(levels, text->font_size);
      confidence = text->bold ? settings_.bold_confidence : settings_.plain_confidence;
    } else if (text->bold && is_capitals_line(census)) {
      confidence = kCapitalsConfidence;
    } else if (text->bold && is_title_like(census)) {
      confidence = kTitleConfidence;
    } else {
      continue;
    }
    hints.push_back(DetectedHint{model::SemanticHint::from_heuristic(
                                     model::HintKind::Heading{level}, confidence, kHintDetector),
                                 prim_idx});
  }
  return hints;
}

std::vector<std::string> HeadingDetector::validate() {
  std::vector<std::string> messages;
  if (!(settings_.percentile > 0.0f && settings_.percentile <= 1.0f)) {
    messages.push_back(clamped_message("HeadingDetector", "percentile", settings_.percentile,
                                       "0.10", "must be in (0.0, 1.0]"));
    settings_.percentile = 0.1f;
  }
  if (!(settings_.min_size_ratio >= 1.0f)) {
    messages.push_back(clamped_message("HeadingDetector", "min_size_ratio",
                                       settings_.min_size_ratio, "1.0", "must be >= 1.0"));
    settings_.min_size_ratio = 1.0f;
  }
  if (!in_unit_range(settings_.bold_confidence)) {
    messages.push_back(clamped_message("HeadingDetector", "bold_confidence",
                                       settings_.bold_confidence, "0.8", "must be in [0.0, 1.0]"));
    settings_.bold_confidence = 0.8f;
  }
  if (!in_unit_range(settings_.plain_confidence)) {
    messages.push_back(clamped_message("HeadingDetector", "plain_confidence",
                                       settings_.plain_confidence, "0.5", "must be in [0.0, 1.0]"));
    settings_.plain_confidence = 0.5f;
  }
  return messages;
}

}  // namespace kivo::structure::detectors
