#include "formats/pdf/tagged/run_layout.hpp"

#include <algorithm>
#include <cmath>

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::pdf::tagged::run_layout {
namespace {

// Font sizes further apart than this ratio belong to different paragraphs.
constexpr float kMaxSizeRatio = 1.1f;
// A pitch more than this many times the run's closest one is a gap between paragraphs ...
constexpr float kPitchTolerance = 1.25f;
// ... when the lines also stand further apart than this many line heights.
constexpr float kMinGapHeights = 0.4f;
// Lines further apart than this many line heights belong to different paragraphs whatever the
// run's pitch.
constexpr float kParagraphGapHeights = 1.2f;
// The measure a line is held against: the right edges of the lines above it, this many besides
// itself (text beside a floating box has a narrower measure than text below it).
constexpr std::size_t kMeasureReach = 2;

struct Line {
  std::size_t first = 0;  // span index of its first piece
  std::size_t last = 0;   // ... and of its last
  kivo::model::BoundingBox first_box;
  float left = 0.0f;
  float right = 0.0f;  // of everything set on it: how far the run's lines reach
  float top = 0.0f;
  float bottom = 0.0f;
  float size = 0.0f;    // largest font size
  float height = 0.0f;  // of its first piece
  float own_right = 0.0f;  // right edge of the run's own text on it: where the line ended
};

std::vector<Line> lines_of(std::span<const TaggedTextSpan> spans, std::span<const Piece> pieces) {
  std::vector<Line> lines;
  for (std::size_t idx = 0; idx < spans.size(); ++idx) {
    const types::TextSpan& span = spans[idx].span;
    const kivo::model::BoundingBox& box = span.bbox;
    if (!lines.empty() && kivo::model::share_a_line(lines.back().first_box, box) &&
        box.x >= lines.back().left) {
      Line& line = lines.back();
      line.last = idx;
      line.right = std::max(line.right, box.x + box.width);
      if (idx >= pieces.size() || pieces[idx] == Piece::Own)
        line.own_right = std::max(line.own_right, box.x + box.width);
      line.top = std::min(line.top, box.y);
      line.bottom = std::max(line.bottom, box.y + box.height);
      line.size = std::max(line.size, span.font_size);
      continue;
    }
    lines.push_back(Line{idx, idx, box, box.x, box.x + box.width, box.y, box.y + box.height,
                         span.font_size, box.height, box.x + box.width});
  }
  return lines;
}

bool new_size(const Line& above, const Line& line) {
  const float larger = std::max(above.size, line.size);
  const float smaller = std::min(above.size, line.size);
  return smaller > 0.0f ? larger / smaller > kMaxSizeRatio : larger != smaller;
}

// Width of the span's first word with a space after it, from its characters' boxes when it has
// them, else from its width per character.
float first_word_room(const types::TextSpan& span) {
  std::size_t chars = 0;
  std::size_t word_chars = 0;
  for (std::size_t pos = 0; pos < span.text.size();) {
    const kivo::model::DecodedChar decoded = kivo::model::decode_char(span.text, pos);
    if (word_chars == chars && !kivo::model::is_white_space(decoded.code_point))
      ++word_chars;
    ++chars;
    pos += decoded.length;
  }
  if (chars == 0)
    return 0.0f;
  const float char_width = span.bbox.width / static_cast<float>(chars);
  return char_width * static_cast<float>(word_chars + 1);
}

}  // namespace

std::vector<bool> paragraph_starts(std::span<const TaggedTextSpan> spans,
                                   std::span<const Piece> pieces) {
  std::vector<bool> starts(spans.size(), false);
  if (spans.empty())
    return starts;
  starts.front() = true;
  const std::vector<Line> lines = lines_of(spans, pieces);
  // The run's closest pitch between lines of one size: the pitch inside its paragraphs.
  float closest = 0.0f;
  for (std::size_t idx = 1; idx < lines.size(); ++idx) {
    const float pitch = lines[idx].top - lines[idx - 1].top;
    if (pitch > 0.0f && !new_size(lines[idx - 1], lines[idx]) && (closest == 0.0f || pitch < closest))
      closest = pitch;
  }
  for (std::size_t idx = 1; idx < lines.size(); ++idx) {
    const Line& above = lines[idx - 1];
    const Line& line = lines[idx];
    const float height = std::min(above.height, line.height);
    const float pitch = line.top - above.top;
    const float gap = line.top - above.bottom;
    bool split = pitch <= 0.0f || new_size(above, line) || gap > kParagraphGapHeights * height ||
                 (gap > kMinGapHeights * height && pitch > kPitchTolerance * closest);
    if (!split) {
      float measure = above.right;
      const std::size_t from = idx > kMeasureReach + 1 ? idx - kMeasureReach - 1 : 0;
      for (std::size_t near = from; near < idx; ++near)
        measure = std::max(measure, lines[near].right);
      const std::string_view next = spans[line.first].span.text;
      // The line above ended although the next line's first word would have fitted after it.
      split = measure - above.own_right > first_word_room(spans[line.first].span) &&
              !kivo::model::starts_lower_case(next);
    }
    if (split)
      starts[line.first] = true;
  }
  return starts;
}

}  // namespace kivo::formats::pdf::tagged::run_layout
