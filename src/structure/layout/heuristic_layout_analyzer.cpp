/*
 * Turns a page's primitives into text boxes in reading order. spans_of makes a span of each
 * non-blank text primitive and records its index on the page; boxes_of groups those spans into
 * lines, the lines into boxes, and orders the boxes. analyze_in_columns first sorts the spans by
 * column block and runs boxes_of on each block alone, appending the results block by block.
 */
#include "structure/layout/heuristic_layout_analyzer.hpp"

#include <iterator>
#include <utility>

#include "model/unicode_text.hpp"
#include "structure/layout/line_grouping.hpp"
#include "structure/layout/textbox/grouping.hpp"
#include "structure/layout/textbox/ordering.hpp"

namespace kivo::structure::layout {

std::string_view HeuristicLayoutAnalyzer::name() const {
  return "HeuristicLayoutAnalyzer";
}

namespace {

std::vector<TextSpan> spans_of(std::span<const model::Primitive> primitives) {
  std::vector<TextSpan> spans;
  for (std::size_t prim_idx = 0; prim_idx < primitives.size(); ++prim_idx) {
    const model::Primitive& primitive = primitives[prim_idx];
    const model::PrimitiveKind::Text* text = primitive.text();
    // Skipped primitives still advance prim_idx, so each span's index is its position in the full
    // page list, which block_of and later index remapping rely on.
    if (text == nullptr || model::is_blank(text->content))
      continue;
    TextSpan span;
    span.text = text->content;
    span.primitive_index = prim_idx;
    span.bbox = primitive.bbox;
    // A size of zero or below falls back to the box height, e.g. 0.02 for a box 0.02 tall.
    span.font_size = text->font_size > 0.0f ? text->font_size : primitive.bbox.height;
    span.bold = text->bold;
    span.italic = text->italic;
    span.small_capitals = model::is_small_capitals_font(text->font_name);
    spans.push_back(std::move(span));
  }
  return spans;
}

}  // namespace

std::vector<TextBox> HeuristicLayoutAnalyzer::analyze(
    std::span<const model::Primitive> primitives) const {
  return boxes_of(spans_of(primitives));
}

std::vector<TextBox> HeuristicLayoutAnalyzer::analyze_in_columns(
    std::span<const model::Primitive> primitives, const PageColumns& columns) const {
  std::vector<TextSpan> spans = spans_of(primitives);
  // block_of is indexed by primitive index below, so it must cover exactly this list; otherwise
  // the columns are ignored and the page is grouped whole.
  if (columns.block_of().size() != primitives.size())
    return boxes_of(spans);
  std::vector<std::vector<TextSpan>> by_block(columns.block_count());
  for (TextSpan& span : spans)
    by_block[columns.block_of()[span.primitive_index]].push_back(std::move(span));
  std::vector<TextBox> boxes;
  // Blocks are read in their numbering order; boxes are ordered within each block but never across
  // blocks.
  for (const std::vector<TextSpan>& block : by_block) {
    std::vector<TextBox> found = boxes_of(block);
    std::move(found.begin(), found.end(), std::back_inserter(boxes));
  }
  return boxes;
}

std::vector<TextBox> HeuristicLayoutAnalyzer::boxes_of(std::span<const TextSpan> spans) const {
  if (spans.empty())
    return {};
  const std::vector<TextLine> lines = group_spans_into_lines(spans, settings_);
  // Grouping may leave no lines, in which case no box is built.
  if (lines.empty())
    return {};
  // Pages with fewer than kRtreeMinLines lines use the greedy grouping and larger ones the R-tree
  // grouping, which can link a line to more than one neighbour, so results differ across that
  // threshold.
  std::vector<TextBox> boxes = lines.size() < textbox::kRtreeMinLines
                                   ? textbox::group_lines_greedy(lines, settings_)
                                   : textbox::group_lines_into_boxes_rtree(lines, settings_);
  return textbox::order_boxes(std::move(boxes), settings_);
}

}  // namespace kivo::structure::layout
