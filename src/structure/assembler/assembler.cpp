#include "structure/assembler/assembler.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "structure/assembler/visual.hpp"
#include "structure/detectors/heading/helpers.hpp"
#include "structure/layout/backdrop.hpp"

namespace kivo::structure::assembler {
namespace {

// Where a primitive sits among the page's visual lines.
struct LineRef {
  std::size_t line_idx = 0;
  bool multi_span = false;  // the line has two or more spans
};

// Primitive index -> its visual line; a later line naming the same primitive replaces an earlier one.
// Empty for a page without visual lines (a hinted page), which never looks a primitive up.
std::vector<std::optional<LineRef>> index_visual_lines(
    std::span<const visual_lines::VisualLine> lines, std::size_t primitive_count) {
  if (lines.empty())
    return {};
  std::vector<std::optional<LineRef>> index(primitive_count);
  for (std::size_t line_idx = 0; line_idx < lines.size(); ++line_idx) {
    const bool multi_span = lines[line_idx].spans.size() >= 2;
    for (const visual_lines::AlignedSpan& span : lines[line_idx].spans) {
      if (span.primitive_index < primitive_count)
        index[span.primitive_index] = LineRef{line_idx, multi_span};
    }
  }
  return index;
}

// Role of the page's first primitive that is not a page header, page footer or decoration.
std::optional<AssemblerRole> first_content_role(std::span<const model::Primitive> primitives) {
  for (const model::Primitive& primitive : primitives) {
    AssemblerRole assigned = classify(primitive);
    if (!is_page_furniture(assigned))
      return assigned;
  }
  return std::nullopt;
}

// True when the page's first primitive that is not a page header, page footer or decoration
// continues the element of the primitive before it.
bool first_content_continues(std::span<const model::Primitive> primitives) {
  for (const model::Primitive& primitive : primitives) {
    if (is_page_furniture(classify(primitive)))
      continue;
    return std::any_of(primitive.hints.begin(), primitive.hints.end(), [](const auto& hint) {
      return hint.kind.template is<model::HintKind::ContinuesPrevious>();
    });
  }
  return false;
}

// True when the primitive continues the element of the primitive before it.
bool continues_previous(const model::Primitive& primitive) {
  return std::any_of(primitive.hints.begin(), primitive.hints.end(), [](const auto& hint) {
    return hint.kind.template is<model::HintKind::ContinuesPrevious>();
  });
}

void count_text_size(const model::Primitive& primitive, FontSizeHistogram& histogram) {
  if (const auto* text = primitive.kind.get_if<model::PrimitiveKind::Text>())
    histogram.record(text->font_size);
}

// True when the primitive lies on a line the open text block already covers: it overlaps the
// block's box by more than half its own height.
bool on_open_line(const std::optional<TextAccumulator>& acc, const model::Primitive& primitive) {
  return acc && primitive.bbox.y + 0.5f * primitive.bbox.height < acc->bbox.y + acc->bbox.height;
}

// An underline is at most this share of its text's height thick; it lies in the lower half of
// the text's box, reaching below it by no more than this share of the height, and reaches out at
// the sides by no more than half the height.
constexpr float kUnderlineShare = 0.25f;
constexpr float kUnderlineDrop = 0.05f;

// True when the drawing underlines words of the open block's last line: a thin rule drawn across
// the foot of its last piece (a link's underline), not a rule below it, within the block's sides
// (the underlined words may stand before the line's last piece).
bool underlines_last_piece(const std::optional<TextAccumulator>& acc,
                           const model::Primitive& primitive) {
  if (!acc)
    return false;
  const model::BoundingBox& text = acc->last_bbox;
  const model::BoundingBox& rule = primitive.bbox;
  const float side = 0.5f * text.height;
  return rule.height <= kUnderlineShare * text.height && rule.x >= acc->bbox.x - side &&
         rule.x + rule.width <= acc->bbox.x + acc->bbox.width + side &&
         rule.y >= text.y + 0.5f * text.height &&
         rule.y + rule.height <= text.y + text.height + kUnderlineDrop * text.height;
}

// Pieces of one line of text stand at most this many line heights apart; further apart they are
// fields of a row (table cells, form labels).
constexpr float kMaxWordGapHeights = 3.0f;

// True when the primitive goes on the open block's last line right after its last piece: to its
// right, no further than a few spaces.
bool follows_on_line(const std::optional<TextAccumulator>& acc, const model::Primitive& primitive) {
  if (!acc)
    return false;
  const model::BoundingBox& last = acc->last_bbox;
  const model::BoundingBox& box = primitive.bbox;
  const float gap = box.x - (last.x + last.width);
  return model::share_a_line(last, box) && box.x >= last.x + 0.5f * last.width &&
         gap <= kMaxWordGapHeights * std::max(last.height, box.height);
}

using layout::crosses_row_glyphs;
using layout::is_backdrop;

// Pieces of one line whose sizes differ by at most this ratio are set alike.
constexpr float kSameSizeRatio = 1.1f;
// True when the primitive is text set in about the open block's size.
bool set_alike(const TextAccumulator& acc, const model::Primitive& primitive) {
  const model::PrimitiveKind::Text* text = primitive.text();
  if (text == nullptr || !acc.font_size)
    return false;
  const float larger = std::max(text->font_size, *acc.font_size);
  const float smaller = std::min(text->font_size, *acc.font_size);
  return smaller > 0.0f && larger / smaller <= kSameSizeRatio;
}

// A sign standing alone is at most this many characters ("\u221a", "\u222b").
constexpr std::size_t kMaxLoneSign = 2;

// A label is at most this many characters ("1", "2.3", "A.", "Part IV").
constexpr std::size_t kMaxLabelChars = 8;

// True when the open block is a paragraph of one short piece on one line: a section number or
// label set apart from the heading words after it.
bool is_line_label(const TextAccumulator& acc) {
  return acc.mode == TextMode::Paragraph && acc.bbox.height <= 1.5f * acc.last_bbox.height &&
         model::utf8_char_count(model::trim(acc.text)) <= kMaxLabelChars;
}

}  // namespace

Assembler::Assembler(engine::StructureConfig config) : config_(config) {}

Assembler Assembler::with_defaults() {
  return Assembler(engine::StructureConfig{});
}

bool Assembler::should_demote_heading(const model::Primitive& primitive) const {
  // Only a heading guessed from the page's look can turn out to be body text.
  const AssemblerRole assigned = classify(primitive);
  if (const auto* heading = std::get_if<roles::Heading>(&assigned); heading && heading->declared)
    return false;
  if (is_numbered_subhead(primitive))
    return false;
  return assembler::should_demote_heading(font_sizes_, primitive);
}

bool Assembler::is_numbered_subhead(const model::Primitive& primitive) const {
  // A head led by a subsection number ("3.1 Traces") is set apart by its weight, or by its
  // number and a line of its own, not its size: at the body's size it is still a heading. Its
  // number, or its first words with the number, may be a run of their own read just before it on
  // its line.
  const model::PrimitiveKind::Text* text = primitive.text();
  if (text != nullptr && !text->bold &&
      (text->italic || model::is_small_capitals_font(text->font_name)))
    return is_styled_head(primitive, *text);
  if (text == nullptr)
    return false;
  const std::string_view own = model::trim(text->content);
  // The head's words are judged without its number ("3.4.2. Measurement of blood pressure": the
  // number's full stop starts no sentence).
  const std::size_t own_number = detectors::heading::subsection_number_length(own);
  std::string_view words = model::trim(own.substr(own_number));
  if (words.empty())
    words = own;
  // A run-in head ends in a full stop or a colon before its paragraph's text.
  const bool run_in = !words.empty() && (words.back() == '.' || words.back() == ':');
  if (!heading_text_looks_valid(run_in ? words.substr(0, words.size() - 1) : words))
    return false;
  if (own_number > 0)
    return true;
  if (!text_acc_ || text_acc_->last_page != page() || text_acc_->last_bold != text->bold ||
      !follows_on_line(text_acc_, primitive))
    return false;
  // The number alone, or the head's words so far (a head line read in several runs).
  const std::string_view label = model::trim(text_acc_->text);
  const std::size_t number = detectors::heading::subsection_number_length(label);
  return number > 0 && (number == label.size() || text_acc_->mode == TextMode::Heading);
}

bool Assembler::is_styled_head(const model::Primitive& primitive,
                                       const model::PrimitiveKind::Text& text) const {
  // A head in small capitals or italics led by a section label ("III. Related Work", "A. Noise
  // calibration"): the label may be a run of its own read just before it on its line.
  const std::string_view own = model::trim(text.content);
  const std::size_t own_label = detectors::heading::section_label_length(own);
  if (own_label > 0)
    return heading_text_looks_valid(own.substr(own_label));
  if (!heading_text_looks_valid(own) || !text_acc_ || text_acc_->last_page != page() ||
      !follows_on_line(text_acc_, primitive))
    return false;
  // The label alone, or the head's words so far with their label.
  const std::string_view label = model::trim(text_acc_->text);
  const std::size_t length = detectors::heading::section_label_length(label);
  return (length == 0 && detectors::heading::section_label_length(
                             std::string(label) + " " + std::string(own)) > 0) ||
         (length > 0 && text_acc_->mode == TextMode::Heading);
}

void Assembler::warn(model::WarningKind kind, std::string message,
                     std::optional<std::uint32_t> page) {
  warnings_.push_back(model::Warning{std::move(message), page, kind});
}

void Assembler::close_open(bool text, bool table, bool list) {
  if (text)
    flush_text_acc();
  if (table)
    close_table();
  if (list)
    close_list();
}

void Assembler::process_page(const engine::PageFlush& flush) {
  process_page(flush, flush.primitives);
}

void Assembler::process_page(const engine::PageFlush& flush,
                             std::span<const model::Primitive> primitives) {
  const bool page_changed = current_page_.has_value() && *current_page_ != flush.page;
  current_page_ = flush.page;
  by_position_ = flush.by_position;
  if (page_changed)
    on_page_change(primitives);

  const std::span<const visual_lines::VisualLine> lines =
      flush.visual_lines ? std::span<const visual_lines::VisualLine>(*flush.visual_lines)
                         : std::span<const visual_lines::VisualLine>();
  const auto line_index = index_visual_lines(lines, primitives.size());
  std::vector<LineState> line_states(lines.size());

  // Primitives that carry their role from the file (a paragraph, a list item) each become about
  // one node of the page. Room for them is taken at once when the list must grow: growing it by
  // doubling holds the old and the new array together, half again the tree, on a page of many
  // paragraphs. Table cells become nodes of their table, not of the page.
  std::size_t with_roles = 0;
  for (const model::Primitive& primitive : primitives) {
    count_text_size(primitive, font_sizes_);
    with_roles += primitive.has_format_hints() && !is_table_content(classify(primitive)) ? 1 : 0;
  }
  const std::size_t most = nodes_.size() + with_roles;
  if (most > nodes_.capacity())
    nodes_.reserve(std::max(most, 2 * nodes_.capacity()));

  page_primitives_ = primitives;
  for (std::size_t prim_idx = 0; prim_idx < primitives.size(); ++prim_idx) {
    const model::Primitive& primitive = primitives[prim_idx];
    current_idx_ = prim_idx;
    resume_held_paragraph(prim_idx);
    if (stands_beside_table(primitives, prim_idx)) {
      beside_table_.push_back(prim_idx);
      continue;
    }
    if (!beside_table_.empty()) {
      const AssemblerRole assigned = classify(primitive);
      if (!is_table_content(assigned) && !is_page_furniture(assigned))
        release_beside_table(primitives);
    }
    // A primitive alone on its line goes through the text step, where the paragraph hints and the
    // block rules decide whether it joins the previous line.
    if (!lines.empty()) {
      const std::optional<LineRef>& where = line_index[prim_idx];
      if (where && where->multi_span &&
          aligned_line_step(where->line_idx, lines[where->line_idx], primitives, line_states))
        continue;
    }
    count_text_size(primitive, font_sizes_);
    dispatch_with_sections(primitive);
  }
  release_beside_table(primitives);
  if (held_acc_)
    emit_text_block(*std::exchange(held_acc_, std::nullopt));
  page_primitives_ = {};
}

void Assembler::release_beside_table(std::span<const model::Primitive> primitives) {
  std::vector<std::size_t> held = std::move(beside_table_);
  beside_table_.clear();
  for (const std::size_t prim_idx : held) {
    current_idx_ = prim_idx;
    count_text_size(primitives[prim_idx], font_sizes_);
    dispatch_with_sections(primitives[prim_idx]);
  }
}

void Assembler::dispatch_with_sections(const model::Primitive& primitive) {
  const AssemblerRole assigned = classify(primitive);
  if (!std::holds_alternative<roles::SectionStart>(assigned) &&
      !std::holds_alternative<roles::SectionEnd>(assigned)) {
    dispatch(primitive, assigned);
    return;
  }
  model::Primitive content = primitive;
  std::erase_if(content.hints, [](const model::SemanticHint& hint) {
    return hint.kind.is<model::HintKind::SectionStart>() ||
           hint.kind.is<model::HintKind::SectionEnd>();
  });
  for (const model::SemanticHint& hint : primitive.hints) {
    if (const auto* start = hint.kind.get_if<model::HintKind::SectionStart>()) {
      std::optional<std::string_view> title;
      if (start->title)
        title = std::string_view(*start->title);
      dispatch(primitive, roles::SectionStart{title});
    }
  }
  const auto* text = content.kind.get_if<model::PrimitiveKind::Text>();
  if ((text != nullptr && !model::is_blank(text->content)) ||
      content.kind.is<model::PrimitiveKind::Image>()) {
    dispatch(content, classify(content));
  }
  for (const model::SemanticHint& hint : primitive.hints) {
    if (hint.kind.is<model::HintKind::SectionEnd>())
      dispatch(primitive, roles::SectionEnd{});
  }
}

void Assembler::on_page_change(std::span<const model::Primitive> primitives) {
  run_on_top_.reset();
  if (side_acc_)
    flush_text_acc();
  const std::optional<AssemblerRole> first_role = first_content_role(primitives);
  if (open_table_)
    table_page_boundary(primitives, first_role);
  if (open_list_)
    list_page_boundary(first_role);
  if (!text_acc_)
    return;
  // The element the open block holds runs on: its text joins the block on this page, whatever
  // the previous page drew after it (a footer rule).
  if (first_content_continues(primitives)) {
    decoration_break_ = false;
    return;
  }
  if (decoration_break_) {
    flush_text_acc();
    return;
  }
  if (text_acc_->mode == TextMode::Paragraph && !primitives.empty() && !text_acc_->text.empty()) {
    continue_or_flush_paragraph(primitives);
  } else {
    flush_text_acc();
  }
}

bool Assembler::join_open_heading(const model::Primitive& primitive) {
  if (!text_acc_ || text_acc_->mode != TextMode::Heading || text_acc_->last_page != page())
    return false;
  if (!follows_on_line(text_acc_, primitive) || !set_alike(*text_acc_, primitive))
    return false;
  // The regular weight after a bold numbered head run in at a paragraph's start is the
  // paragraph's text.
  const model::PrimitiveKind::Text* text = primitive.text();
  if (text_acc_->last_bold && text != nullptr && !text->bold &&
      detectors::heading::subsection_number_length(model::trim(text_acc_->text)) > 0)
    return false;
  text_step(primitive, TextMode::Heading, text_acc_->level, text_acc_->confidence);
  return true;
}

bool Assembler::join_lone_sign(const model::Primitive& primitive, float confidence) {
  // A sign drawn large across a formula's line (a radical, an integral) and read before the line
  // it stands on (its rule between them) opens no paragraph of its own: the line joins it.
  if (text_acc_)
    return false;
  std::vector<model::DocumentNode>& placed = sections_.empty() ? nodes_ : sections_.back().children;
  if (placed.empty() || placed.back().page != page() ||
      !model::share_a_line(placed.back().bbox, primitive.bbox))
    return false;
  const auto* paragraph = placed.back().kind.get_if<model::NodeKind::Paragraph>();
  if (paragraph == nullptr || (icon_word_ && placed.back().bbox == *icon_word_))
    return false;
  const std::string sign_text(model::trim(paragraph->text));
  const std::vector<char32_t> sign = model::decode_utf8(sign_text);
  if (sign.empty() || sign.size() > kMaxLoneSign ||
      std::any_of(sign.begin(), sign.end(), [](char32_t ch) {
        return u_isalnum(static_cast<UChar32>(ch)) != 0 || model::is_white_space(ch);
      }))
    return false;
  const model::BoundingBox sign_box = placed.back().bbox;
  placed.pop_back();
  text_step(primitive, TextMode::Paragraph, 0, confidence);
  text_acc_->text = sign_text + " " + text_acc_->text;
  text_acc_->bbox = box_union(text_acc_->bbox, sign_box);
  return true;
}

bool Assembler::continue_element(const model::Primitive& primitive, const AssemblerRole& assigned) {
  if (!continues_previous(primitive))
    return false;
  if (const auto* item = std::get_if<roles::ListItem>(&assigned)) {
    if (text_acc_ || !open_list_ || open_list_->items.empty())
      return false;
    continue_list_item(primitive, *item);
    return true;
  }
  const bool text_role = std::holds_alternative<roles::Heading>(assigned) ||
                         std::holds_alternative<roles::Paragraph>(assigned) ||
                         std::holds_alternative<roles::PlainText>(assigned) ||
                         std::holds_alternative<roles::BlockQuote>(assigned) ||
                         std::holds_alternative<roles::CodeBlock>(assigned) ||
                         std::holds_alternative<roles::DocumentTitle>(assigned);
  if (!text_role || !text_acc_)
    return false;
  continue_text(primitive);
  return true;
}

bool Assembler::end_held_breaks(const model::Primitive& primitive, const AssemblerRole& assigned) {
  if (decoration_break_ && !std::holds_alternative<roles::Decoration>(assigned)) {
    decoration_break_ = false;
    if (!continues_previous(primitive))
      flush_text_acc();
  }
  if (underline_break_ && !std::holds_alternative<roles::Decoration>(assigned)) {
    underline_break_ = false;
    if (!model::starts_lower_case(primitive_text(primitive)))
      flush_text_acc();
  }
  if (continue_element(primitive, assigned))
    return true;
  if (run_on_top_ && !is_page_furniture(assigned)) {
    run_on_top_.reset();
    if (std::holds_alternative<roles::Paragraph>(assigned)) {
      close_open(false, true, true);
      text_step(primitive, TextMode::Paragraph, 0, 1.0f);
      return true;
    }
  }
  return false;
}

void Assembler::heading_step(const model::Primitive& primitive, const roles::Heading& heading) {
  if (should_demote_heading(primitive)) {
    // Pieces of one line demoted together stay one paragraph.
    close_open(!follows_on_line(text_acc_, primitive), true, true);
    text_step(primitive, TextMode::Paragraph, 0, 0.8f * heading.confidence);
    if (text_acc_)
      text_acc_->heading_label = true;
    return;
  }
  // A label run read before the rest of its heading's line joins it.
  const bool label = text_acc_ && (text_acc_->heading_label ||
                                   (is_line_label(*text_acc_) && set_alike(*text_acc_, primitive) &&
                                    follows_on_line(text_acc_, primitive)));
  if (label && text_acc_->last_page == page() && on_open_line(text_acc_, primitive)) {
    text_acc_->mode = TextMode::Heading;
    text_acc_->level = heading.level;
    text_acc_->confidence = heading.confidence;
    text_acc_->heading_label = false;
  }
  // A declared heading is an element of its own: it joins the open heading only as another run
  // of the same line. Lines of a guessed one still join.
  close_open(heading.declared && !on_open_line(text_acc_, primitive), true, true);
  text_step(primitive, TextMode::Heading, heading.level, heading.confidence);
}

void Assembler::running_text_step(const model::Primitive& primitive, float confidence,
                                  bool close_text) {
  if (take_into_open_item(primitive) || join_open_heading(primitive) ||
      join_lone_sign(primitive, confidence) || set_apart_in_margin(primitive))
    return;
  close_open(close_text && !(by_position_ && (keeps_side_blocks(primitive) ||
                                               resumes_in_next_column(primitive) ||
                                               runs_on_right_under(primitive))),
             true, true);
  text_step(primitive, TextMode::Paragraph, 0, confidence);
}

void Assembler::decoration_step(const model::Primitive& primitive) {
  // On a page read in the reader's order a drawing inside an element (a link's underline) or
  // after its last line on the page (a footer rule) does not end it: the next content decides.
  // On a page read by position a rule ends it; a box as tall as a line of text (a highlight or
  // backdrop laid under a line) does not, nor a drawing far beside it (the frame of a box set
  // beside the paragraph), nor a frame's edge drawn through the glyphs of its last line. A rule
  // over the text the open paragraph runs on to from the page before (one drawn under the running
  // header) stands outside the paragraph.
  if (run_on_top_ && primitive.bbox.y + primitive.bbox.height <= *run_on_top_)
    return;
  if (by_position_) {
    if (underlines_last_piece(text_acc_, primitive))
      underline_break_ = true;
    else if (!is_backdrop(primitive) && !drawn_beside_open(primitive) &&
             !(text_acc_ && crosses_row_glyphs(primitive, text_acc_->last_bbox)))
      flush_text_acc();
  } else {
    decoration_break_ = text_acc_.has_value();
  }
}

void Assembler::dispatch(const model::Primitive& primitive, const AssemblerRole& assigned) {
  if (end_held_breaks(primitive, assigned))
    return;
  std::visit(
      model::Overloaded{
          [&](const roles::SectionStart& r) {
            close_open(true, true, true);
            open_section(r);
          },
          [&](const roles::SectionEnd&) {
            close_open(true, true, true);
            end_section();
          },
          [&](const roles::Heading& r) { heading_step(primitive, r); },
          [&](const roles::Paragraph& r) { running_text_step(primitive, r.confidence, true); },
          [&](const roles::TableCell& r) {
            close_open(true, false, true);
            table_cell_step(primitive, r);
          },
          [&](const roles::ListItem& r) {
            close_open(true, true, false);
            list_item_step(primitive, r);
          },
          // Headers and footers set apart as artifacts leave the open text alone, so a
          // paragraph runs on past a page's running header; inline ones end it.
          [&](const roles::PageHeader& r) {
            if (!config_.keep_artifacts)
              flush_text_acc();
            emit_page_furniture(primitive, true, r.confidence);
          },
          [&](const roles::PageFooter& r) {
            if (!config_.keep_artifacts)
              flush_text_acc();
            emit_page_furniture(primitive, false, r.confidence);
          },
          [&](const roles::CodeBlock& r) {
            close_open(false, true, true);
            text_step(primitive, TextMode::CodeBlock, 0, r.confidence);
          },
          [&](const roles::BlockQuote& r) {
            close_open(false, true, true);
            text_step(primitive, TextMode::BlockQuote, 0, r.confidence);
          },
          [&](const roles::Footnote& r) {
            flush_text_acc();
            emit_footnote(primitive, r);
          },
          [&](const roles::DocumentTitle&) {
            close_open(false, true, true);
            text_step(primitive, TextMode::Heading, 1, 1.0f);
          },
          [&](const roles::Sidebar& r) {
            close_open(true, true, true);
            emit_sidebar(primitive, r.confidence);
          },
          [&](const roles::Image&) {
            close_open(true, true, true);
            emit_image(primitive);
          },
          [&](const roles::Decoration&) { decoration_step(primitive); },
          [&](const roles::PlainText&) { running_text_step(primitive, 1.0f, false); },
          [&](const roles::InTableCell& r) {
            if (open_table_) {
              add_cell(primitive, roles::TableCell{false, r.row, r.col, 1, 1, r.confidence});
            } else {
              text_step(primitive, TextMode::Paragraph, 0, r.confidence);
            }
          },
          [&](const roles::CellContinuation& r) {
            close_open(true, false, true);
            continuation_cell_step(primitive, r);
          },
      },
      assigned);
}

}  // namespace kivo::structure::assembler
