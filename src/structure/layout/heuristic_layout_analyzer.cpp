#include "structure/layout/heuristic_layout_analyzer.hpp"

#include <utility>

#include "model/unicode_text.hpp"
#include "structure/layout/line_grouping.hpp"
#include "structure/layout/textbox/grouping.hpp"
#include "structure/layout/textbox/ordering.hpp"

namespace kivo::structure::layout {

std::string_view HeuristicLayoutAnalyzer::name() const {
  return "HeuristicLayoutAnalyzer";
}

std::vector<TextBox> HeuristicLayoutAnalyzer::analyze(
    std::span<const model::Primitive> primitives) const {
  std::vector<TextSpan> spans;
  for (std::size_t prim_idx = 0; prim_idx < primitives.size(); ++prim_idx) {
    const model::Primitive& primitive = primitives[prim_idx];
    const model::PrimitiveKind::Text* text = primitive.text();
    if (text == nullptr || model::is_blank(text->content))
      continue;
    TextSpan span;
    span.text = text->content;
    span.primitive_index = prim_idx;
    span.bbox = primitive.bbox;
    span.font_size = text->font_size > 0.0f ? text->font_size : primitive.bbox.height;
    span.bold = text->bold;
    span.italic = text->italic;
    spans.push_back(std::move(span));
  }
  if (spans.empty())
    return {};
  const std::vector<TextLine> lines = group_spans_into_lines(spans, settings_);
  if (lines.empty())
    return {};
  std::vector<TextBox> boxes = lines.size() < textbox::kRtreeMinLines
                                   ? textbox::group_lines_greedy(lines, settings_)
                                   : textbox::group_lines_into_boxes_rtree(lines, settings_);
  return textbox::order_boxes(std::move(boxes), settings_);
}

}  // namespace kivo::structure::layout
