/*
 * Groups spans into lines in one sweep. Span indices are sorted by top, then left. A TallPieces
 * model is built from every span's height and font size. Each span in order either joins the open
 * line or closes it and opens a new one. Joining is decided against the line's band, which leaves
 * tall pieces and scripts out. Finished lines are then ordered by the top of their boxes.
 */
#include "structure/layout/line_grouping.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "model/number_text.hpp"
#include "structure/layout/line_band.hpp"

namespace kivo::structure::layout {
namespace {

// The line being built and the extents of the spans it holds so far.
struct OpenLine {
  // Every line the sweep opens reuses this one TallPieces, measured over the whole input rather
  // than over one line.
  explicit OpenLine(TallPieces tall) : band(std::move(tall)) {}

  std::vector<TextSpan> spans;
  LineBand band;
  float right = 0.0f;
  float height_sum = 0.0f;

  void start(TextSpan span) {
    band.start(span.bbox, span.font_size);
    right = span.bbox.x + span.bbox.width;
    height_sum = span.bbox.height;
    spans.clear();
    spans.push_back(std::move(span));
  }
  void add(TextSpan span) {
    band.add(span.bbox, span.font_size);
    right = std::fmax(right, span.bbox.x + span.bbox.width);
    height_sum += span.bbox.height;
    spans.push_back(std::move(span));
  }
  // This is only called after start, so spans holds at least one element and the divisor is never
  // zero.
  float mean_height() const { return height_sum / static_cast<float>(spans.size()); }
};

bool joins_line(const OpenLine& line, const TextSpan& span, float overlap_tolerance) {
  const float span_height = span.bbox.height;
  const float line_height = line.band.bottom() - line.band.top();
  // A zero, negative or NaN height on either side never shares a line.
  if (!(span_height > 0.0f) || !(line_height > 0.0f))
    return false;
  // Example: with heights 0.25 and 0.5 and a tolerance of 0.5, the overlap must be at least 0.125.
  const float smaller = std::min(span_height, line_height);
  const float span_bottom = span.bbox.y + span_height;
  float overlap =
      std::min(span_bottom, line.band.bottom()) - std::max(span.bbox.y, line.band.top());
  if (overlap < 0.0f)
    overlap = 0.0f;
  if (smaller * (1.0f - overlap_tolerance) > overlap)
    return false;
  const float gap = span.bbox.x - line.right;
  // A gap of zero or less (the span starts left of the line's right edge) always joins. Example:
  // with a mean height of 0.012 the limit is 0.06, so a gap of 0.02 joins and 0.07 splits.
  return !(gap > 0.0f && gap > 5.0f * line.mean_height());
}

bool y_then_x_less(const model::BoundingBox& a, const model::BoundingBox& b) {
  if (model::float_total_less(a.y, b.y))
    return true;
  if (model::float_total_less(b.y, a.y))
    return false;
  return model::float_total_less(a.x, b.x);
}

}  // namespace

std::vector<TextLine> group_spans_into_lines(std::span<const TextSpan> spans,
                                             const LayoutSettings& settings) {
  std::vector<TextLine> lines;
  if (spans.empty())
    return lines;
  // Sweep order by position; positions are sorted so each span is copied once, into its line.
  std::vector<std::size_t> order(spans.size());
  for (std::size_t idx = 0; idx < order.size(); ++idx)
    order[idx] = idx;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return y_then_x_less(spans[a].bbox, spans[b].bbox);
  });
  std::vector<BandPiece> pieces;
  pieces.reserve(spans.size());
  for (const TextSpan& span : spans)
    pieces.push_back(BandPiece{span.bbox.height, span.font_size});
  OpenLine current{TallPieces(std::move(pieces))};
  // The empty input has already returned, so order.front() exists.
  current.start(spans[order.front()]);
  for (std::size_t rank = 1; rank < order.size(); ++rank) {
    const TextSpan& span = spans[order[rank]];
    if (joins_line(current, span, settings.line_overlap_tolerance)) {
      current.add(span);
    } else {
      // The moved-from spans are cleared again in start before the new span is pushed.
      lines.push_back(TextLine::from_spans(std::move(current.spans)));
      current.start(span);
    }
  }
  lines.push_back(TextLine::from_spans(std::move(current.spans)));
  // Being stable, this keeps the sweep order of lines whose tops compare equal.
  std::stable_sort(lines.begin(), lines.end(), [](const TextLine& a, const TextLine& b) {
    return model::float_total_less(a.bbox.y, b.bbox.y);
  });
  return lines;
}

}  // namespace kivo::structure::layout
