/*
 * Builds lines from spans and boxes from lines: each sorts its members, takes the union of their
 * boxes through UnionBox and averages the font sizes, and its text() joins the members' texts with
 * join. TextBox::from_lines reads the spans already held by each line, so it relies on lines built
 * by TextLine::from_spans.
 */
#include "structure/layout/layout_types.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "model/number_text.hpp"

namespace kivo::structure::layout {
namespace {

// Running union of boxes: smallest x and y, largest right edge and bottom (NaN values yield to numbers).
struct UnionBox {
  // std::fmin and std::fmax return the number when one argument is NaN, so the first added box
  // sets all four edges with no separate first case.
  float left = NAN;
  float top = NAN;
  float right = NAN;
  float bottom = NAN;

  void add(const model::BoundingBox& box) {
    left = std::fmin(left, box.x);
    top = std::fmin(top, box.y);
    right = std::fmax(right, box.x + box.width);
    bottom = std::fmax(bottom, box.y + box.height);
  }
  model::BoundingBox box() const {
    model::BoundingBox out;
    out.x = left;
    out.y = top;
    // fmax also turns a NaN difference into 0, so a union with nothing added gives NaN x and y but
    // width and height 0; a single box with width -0.2 gives width 0.
    out.width = std::fmax(right - left, 0.0f);
    out.height = std::fmax(bottom - top, 0.0f);
    return out;
  }
};

template <class Joinable, class TextOf>
std::string join(const std::vector<Joinable>& items, std::string_view separator, TextOf text_of) {
  std::string out;
  for (std::size_t idx = 0; idx < items.size(); ++idx) {
    // The separator goes only between items: one item yields its text alone and none yields an
    // empty string.
    if (idx > 0)
      out += separator;
    out += text_of(items[idx]);
  }
  return out;
}

}  // namespace

TextLine TextLine::from_spans(std::vector<TextSpan> spans) {
  assert(!spans.empty() && "TextLine must have at least one span");
  // Stable, so spans with equal x keep the order they were given in.
  std::stable_sort(spans.begin(), spans.end(), [](const TextSpan& a, const TextSpan& b) {
    return model::float_total_less(a.bbox.x, b.bbox.x);
  });
  TextLine line;
  UnionBox bounds;
  float size_sum = 0.0f;
  for (const TextSpan& span : spans) {
    bounds.add(span.bbox);
    size_sum += span.font_size;
  }
  // An empty list (a broken caller contract) yields an empty line with a zero box instead of dividing by 0.
  if (!spans.empty()) {
    line.bbox = bounds.box();
    // Example: spans of size 10 and 12 give a line size of 11.
    line.font_size = size_sum / static_cast<float>(spans.size());
  }
  line.spans = std::move(spans);
  return line;
}

std::string TextLine::text() const {
  // Exactly one space between spans whatever their gap, and span texts are untrimmed, so " Title "
  // keeps its own spaces.
  return join(spans, " ", [](const TextSpan& span) -> const std::string& { return span.text; });
}

std::vector<std::size_t> TextLine::primitive_indices() const {
  std::vector<std::size_t> indices;
  indices.reserve(spans.size());
  for (const TextSpan& span : spans)
    indices.push_back(span.primitive_index);
  return indices;
}

TextBox TextBox::from_lines(std::vector<TextLine> lines) {
  assert(!lines.empty() && "TextBox must have at least one line");
  // Lines are ordered top to bottom by their box's y, equal y keeping input order.
  std::stable_sort(lines.begin(), lines.end(), [](const TextLine& a, const TextLine& b) {
    return model::float_total_less(a.bbox.y, b.bbox.y);
  });
  TextBox box;
  UnionBox bounds;
  float size_sum = 0.0f;
  std::size_t span_count = 0;
  std::size_t bold_count = 0;
  for (const TextLine& line : lines) {
    bounds.add(line.bbox);
    for (const TextSpan& span : line.spans) {
      size_sum += span.font_size;
      ++span_count;
      if (span.bold)
        ++bold_count;
    }
  }
  if (!lines.empty())
    box.bbox = bounds.box();
  if (span_count > 0)
    box.font_size = size_sum / static_cast<float>(span_count);
  // Strictly more than half: 2 bold spans of 4 give false, 3 of 5 give true, and no spans give
  // false.
  box.is_bold = 2 * bold_count > span_count;
  box.lines = std::move(lines);
  return box;
}

std::string TextBox::text() const {
  return join(lines, "\n", [](const TextLine& line) { return line.text(); });
}

// Indices come top to bottom by line and left to right within each line, following the sorts done
// at construction.
std::vector<std::size_t> TextBox::primitive_indices() const {
  std::vector<std::size_t> indices;
  for (const TextLine& line : lines) {
    for (const TextSpan& span : line.spans)
      indices.push_back(span.primitive_index);
  }
  return indices;
}

}  // namespace kivo::structure::layout
