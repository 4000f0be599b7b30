#include "structure/detectors/paragraph_detector.hpp"

#include <algorithm>
#include <optional>

#include "structure/detectors/settings_check.hpp"

namespace kivo::structure::detectors {
namespace {

constexpr std::string_view kHintDetector = "ParagraphDetector";
// Pieces overlapping a line's first piece by more than this share of the smaller height sit on it.
constexpr float kSameLineOverlap = 0.5f;
// Font sizes further apart than this ratio belong to different paragraphs.
constexpr float kMaxSizeRatio = 1.1f;
// A pitch more than this many times the paragraph's first pitch is a wider gap: a new paragraph.
constexpr float kPitchTolerance = 1.2f;
// A line starting this many ems right of the paragraph's left edge is an indented first line.
constexpr float kIndentEms = 0.8f;
// Lines at least this many times the body size are left to the heading rules: no paragraph start
// is proposed for them, so a plain larger title is not outweighed by one.
constexpr float kHeadingSizeRatio = 1.15f;

// One line of unhinted text: consecutive members sitting side by side.
struct Line {
  std::size_t first = 0;  // primitive index of its first piece
  std::size_t last = 0;   // ... and of its last
  model::BoundingBox first_box;
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float size = 0.0f;  // largest font size, points
};

bool on_line(const model::BoundingBox& first, const model::BoundingBox& box) {
  const float overlap =
      std::min(first.y + first.height, box.y + box.height) - std::max(first.y, box.y);
  return overlap > kSameLineOverlap * std::min(first.height, box.height);
}

}  // namespace

std::string_view ParagraphDetector::name() const {
  return "paragraph";
}

std::vector<DetectedHint> ParagraphDetector::detect(std::span<const model::Primitive> primitives,
                                                    const DetectionContext& context) const {
  // Unhinted text in page order, and per position the number of non-text primitives before it, so
  // "anything but text in between" is one subtraction.
  std::vector<std::size_t> non_text_before(primitives.size() + 1, 0);
  std::vector<Line> lines;
  for (std::size_t prim_idx = 0; prim_idx < primitives.size(); ++prim_idx) {
    const model::Primitive& primitive = primitives[prim_idx];
    const model::PrimitiveKind::Text* text = primitive.text();
    non_text_before[prim_idx + 1] = non_text_before[prim_idx] + (text != nullptr ? 0 : 1);
    if (text == nullptr || !primitive.hints.empty())
      continue;
    const model::BoundingBox& box = primitive.bbox;
    if (!lines.empty() && non_text_before[prim_idx] == non_text_before[lines.back().last + 1] &&
        on_line(lines.back().first_box, box)) {
      Line& line = lines.back();
      line.last = prim_idx;
      line.left = std::min(line.left, box.x);
      line.right = std::max(line.right, box.x + box.width);
      line.top = std::min(line.top, box.y);
      line.size = std::max(line.size, text->font_size);
      continue;
    }
    lines.push_back(
        Line{prim_idx, prim_idx, box, box.x, box.x + box.width, box.y, text->font_size});
  }
  auto hint_for = [&](std::size_t prim_idx) {
    return DetectedHint{model::SemanticHint::from_heuristic(model::HintKind::Paragraph{},
                                                            settings_.confidence, kHintDetector),
                        prim_idx};
  };
  std::vector<DetectedHint> hints;
  if (lines.empty())
    return hints;
  // One em in page fractions: the font size over the page height, or the line's height when the
  // page's size or the font's is unknown.
  const float page_height =
      context.page_dimensions ? context.page_dimensions->effective_height : 0.0f;
  auto em_of = [&](const Line& line) {
    return page_height > 0.0f && line.size > 0.0f ? line.size / page_height : line.first_box.height;
  };

  const std::optional<float> body_size = context.font_histogram.body_font_size();
  auto start_at = [&](const Line& line) {
    if (!(body_size && line.size >= *body_size * kHeadingSizeRatio))
      hints.push_back(hint_for(line.first));
  };
  start_at(lines.front());
  float para_left = lines.front().left;
  std::optional<float> para_pitch;
  for (std::size_t line_idx = 1; line_idx < lines.size(); ++line_idx) {
    const Line& above = lines[line_idx - 1];
    const Line& line = lines[line_idx];
    const float pitch = line.top - above.top;
    const float em = std::max(em_of(above), em_of(line));
    const float larger = std::max(above.size, line.size);
    const float smaller = std::min(above.size, line.size);
    const bool broken = non_text_before[line.first] != non_text_before[above.last + 1];
    const bool beside = !(std::min(above.right, line.right) > std::max(above.left, line.left));
    const bool new_size = smaller > 0.0f ? larger / smaller > kMaxSizeRatio : larger != smaller;
    const bool wide = !(pitch > 0.0f) || pitch > settings_.gap_factor * em ||
                      (para_pitch && pitch > *para_pitch * kPitchTolerance);
    const bool indented = line.left - para_left > kIndentEms * em;
    if (broken || beside || new_size || wide || indented) {
      start_at(line);
      para_left = line.left;
      para_pitch.reset();
      continue;
    }
    para_left = std::min(para_left, line.left);
    if (!para_pitch)
      para_pitch = pitch;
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
