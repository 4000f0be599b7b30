// Aligned lines: a row of two or more text runs set side by side becomes one AlignedLine node
// whose spans keep their grid columns; a row holding a heading becomes a heading node instead
// unless it reads as a row of labelled values.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "structure/assembler/assembler.hpp"
#include "structure/assembler/inline_format.hpp"
#include "structure/detectors/heading/helpers.hpp"

namespace kivo::structure::assembler {
namespace {

// Runs further apart than this (page fractions) are separate fields, not one heading.
constexpr float kMaxHeadingRunGap = 0.1f;
// Runs of a row further apart than this (page fractions) are set side by side as fields; closer
// ones are the words and style runs of one line of text (justified spacing, a word in italics).
constexpr float kMinFieldGap = 0.025f;
// A row with a colon whose heading runs hold less than this share of its characters is a form row.
constexpr double kMinHeadingCharShare = 0.5;
constexpr std::size_t kMinOtherSpans = 2;
constexpr float kLineConfidence = 0.9f;
// Cell runs that make a line a table's row even beside a heading; a lone cell level with a
// heading (a chart's label by its legend) does not.
constexpr std::size_t kMinRowCells = 2;

const model::Primitive* span_primitive(const visual_lines::AlignedSpan& span,
                                       std::span<const model::Primitive> primitives) {
  return span.primitive_index < primitives.size() ? &primitives[span.primitive_index] : nullptr;
}

// True when two neighbouring runs of the row lie more than `gap` apart.
bool has_gap_over(const visual_lines::VisualLine& line, float gap) {
  for (std::size_t span_idx = 1; span_idx < line.spans.size(); ++span_idx) {
    const model::BoundingBox& left = line.spans[span_idx - 1].bbox;
    const model::BoundingBox& right = line.spans[span_idx].bbox;
    if (right.x - (left.x + left.width) > gap)
      return true;
  }
  return false;
}

// Facts of a heading row over its spans with a valid primitive.
struct HeadingRow {
  std::size_t heading_chars = 0;
  std::size_t all_chars = 0;
  std::size_t other_spans = 0;
  std::optional<std::uint8_t> level;  // of the first heading run
  // Font size of the first heading run when its level was guessed, else NaN.
  float guessed_size = std::numeric_limits<float>::quiet_NaN();
  std::string text;                   // the runs joined by single spaces
};

HeadingRow read_heading_row(const visual_lines::VisualLine& line,
                            std::span<const model::Primitive> primitives) {
  HeadingRow row;
  for (const visual_lines::AlignedSpan& span : line.spans) {
    const model::Primitive* primitive = span_primitive(span, primitives);
    if (primitive == nullptr)
      continue;
    const AssemblerRole assigned = classify(*primitive);
    const std::size_t chars = model::utf8_char_count(span.text);
    row.all_chars += chars;
    if (const auto* heading = std::get_if<roles::Heading>(&assigned)) {
      row.heading_chars += chars;
      if (!row.level) {
        row.level = heading->level;
        const model::PrimitiveKind::Text* text = primitive->text();
        if (!heading->declared && text != nullptr)
          row.guessed_size = text->font_size;
      }
    } else {
      ++row.other_spans;
    }
    if (!row.text.empty())
      row.text += ' ';
    row.text += span.text;
  }
  return row;
}

model::DocumentNode line_node(model::NodeKind kind, const visual_lines::VisualLine& line,
                              std::uint32_t page) {
  model::DocumentNode node;
  node.kind = std::move(kind);
  node.bbox = line.bbox;
  node.page = page;
  node.page_end = page + 1;
  node.confidence = kLineConfidence;
  node.source = model::StructureSource::hint_assembled();
  return node;
}

}  // namespace

bool Assembler::aligned_line_step(std::size_t line_idx, const visual_lines::VisualLine& line,
                                  std::span<const model::Primitive> primitives,
                                  std::vector<LineState>& line_states) {
  LineState& state = line_states[line_idx];
  if (state.emitted)
    return true;
  if (!state.scanned) {
    // Roles do not change while the page is read, so the line's runs are classified once.
    bool numbered_lead = false;  // the line opens with a bold heading run led by a number
    for (const visual_lines::AlignedSpan& span : line.spans) {
      const model::Primitive* primitive = span_primitive(span, primitives);
      if (primitive == nullptr)
        continue;
      const AssemblerRole assigned = classify(*primitive);
      const model::PrimitiveKind::Text* text = primitive->text();
      const bool bold = text != nullptr && text->bold;
      if (&span == &line.spans.front()) {
        numbered_lead =
            bold && std::holds_alternative<roles::Heading>(assigned) &&
            detectors::heading::subsection_number_length(model::trim(text->content)) > 0;
      } else if (numbered_lead && !bold && !std::holds_alternative<roles::Heading>(assigned)) {
        state.run_in_head = true;
      }
      if (std::holds_alternative<roles::Heading>(assigned))
        state.heading_runs.push_back(primitive);
      if (std::holds_alternative<roles::TableCell>(assigned) ||
          std::holds_alternative<roles::InTableCell>(assigned) ||
          std::holds_alternative<roles::CellContinuation>(assigned)) {
        ++state.cell_runs;
      }
      state.all_items = state.all_items && std::holds_alternative<roles::ListItem>(assigned);
      state.all_furniture =
          state.all_furniture && (std::holds_alternative<roles::PageHeader>(assigned) ||
                                  std::holds_alternative<roles::PageFooter>(assigned));
    }
    state.scanned = true;
  }
  // Every run of a line that holds a row of a table's cells goes through the ordinary dispatch:
  // the cells stay in their table, and a heading set level with the row (a chart's title beside
  // the table) is read on its own.
  if (state.cell_runs >= kMinRowCells || state.run_in_head)
    return false;
  // Demotion reads the running histogram, which grows while the line's runs are dispatched.
  const bool has_heading =
      std::any_of(state.heading_runs.begin(), state.heading_runs.end(),
                  [this](const model::Primitive* run) { return !should_demote_heading(*run); });
  if (has_heading) {
    state.emitted = true;
    take_heading_line(line, primitives);
    return true;
  }
  // Every run of a table row, and of a list item's line (its marker set apart from its text, not
  // a row of fields), goes through the ordinary dispatch.
  if (state.cell_runs > 0 || (state.all_items && !has_gap_over(line, kMaxHeadingRunGap)))
    return false;
  if (state.all_furniture)
    return false;  // a running head or foot set in pieces is furniture as a whole
  if (!has_gap_over(line, kMinFieldGap))
    return false;  // a line of text: its runs go through the text step
  state.emitted = true;
  emit_aligned_line(line, primitives);
  return true;
}

void Assembler::take_heading_line(const visual_lines::VisualLine& line,
                                  std::span<const model::Primitive> primitives) {
  close_open(true, true, true);
  if (has_gap_over(line, kMaxHeadingRunGap)) {
    emit_aligned_line(line, primitives);
    return;
  }
  const HeadingRow row = read_heading_row(line, primitives);
  const bool form_row =
      row.text.find(':') != std::string::npos && row.all_chars != 0 &&
      static_cast<double>(row.heading_chars) / static_cast<double>(row.all_chars) <
          kMinHeadingCharShare &&
      row.other_spans >= kMinOtherSpans;
  if (form_row) {
    emit_aligned_line(line, primitives);
    return;
  }
  std::string text(model::trim(row.text));
  if (text.empty())
    return;
  heading_sizes_.push_back(row.guessed_size);
  emit_node(
      line_node(model::NodeKind::Heading{row.level.value_or(1), std::move(text)}, line, page()));
}

void Assembler::emit_aligned_line(const visual_lines::VisualLine& line,
                                  std::span<const model::Primitive> primitives) {
  close_open(true, true, true);
  if (line.spans.empty())
    return;
  model::NodeKind::AlignedLine payload;
  payload.spans.reserve(line.spans.size());
  for (const visual_lines::AlignedSpan& span : line.spans) {
    model::InlineSpan inline_span;
    inline_span.text = span.text;
    inline_span.col = span.column;
    if (const model::Primitive* primitive = span_primitive(span, primitives)) {
      InlineFormat format = extract_inline_format(*primitive);
      inline_span.bold = format.bold;
      inline_span.italic = format.italic;
      inline_span.link = std::move(format.link);
    }
    payload.spans.push_back(std::move(inline_span));
  }
  emit_node(line_node(std::move(payload), line, page()));
}

}  // namespace kivo::structure::assembler
