// Text accumulation: paragraphs, headings, code blocks and block quotes, and their continuation
// across a page break.

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "structure/assembler/assembler.hpp"
#include "structure/assembler/inline_format.hpp"
#include "structure/assembler/markers.hpp"
#include "structure/assembler/text_utils.hpp"
#include "structure/detectors/heading/helpers.hpp"
#include "structure/detectors/table/lattice/caption_bands.hpp"
#include "structure/detectors/word_room.hpp"

namespace kivo::structure::assembler {
namespace {

// A vertical gap ends a block only when it exceeds both this (page fractions) ...
constexpr float kMinBlockGap = 0.015f;
// ... and this many block heights (the height taken as at least kMinGapHeight).
constexpr float kGapHeightFactor = 1.8f;
constexpr float kMinGapHeight = 0.005f;
// Font sizes further apart than this ratio belong to different blocks.
constexpr float kMaxSizeRatio = 1.1f;
constexpr float kMinRatioDivisor = 0.1f;
// A paragraph continues on the next page only when its first line lines up this closely.
constexpr float kMaxLeftShift = 0.02f;
constexpr float kMaxWidthChange = 0.1f;  // relative to the larger width
constexpr float kMaxSizeChange = 0.1f;   // points
constexpr float kNoSize = std::numeric_limits<float>::quiet_NaN();
// How far a labelled italic head's size is taken below its own when heads are ranked by size: one
// level (sections.cpp parts levels at 0.5 pt).
constexpr float kItalicHeadStep = 0.5f;

// True when the box shares some horizontal extent with the block (one column).
bool overlaps_horizontally(const model::BoundingBox& block, const model::BoundingBox& box) {
  return std::min(block.x + block.width, box.x + box.width) > std::max(block.x, box.x);
}

// A paragraph's first line may be indented: the next line starts left of the block by at most
// this much (page fractions).
constexpr float kMaxFirstLineIndent = 0.06f;

// True when the primitive continues the sentence of a block of one (indented) line on the line
// right below it, starting left of the block by no more than a first-line indent: a short first
// word in lower case ("to validate ...", "a function ...").
bool continues_indented_line(const TextAccumulator& acc, const model::Primitive& primitive) {
  const model::BoundingBox& box = primitive.bbox;
  const model::BoundingBox& last = acc.last_bbox;
  const float step = box.y - last.y;
  const bool one_line = acc.bbox.height <= 1.5f * last.height;
  return one_line && box.x < acc.bbox.x && acc.bbox.x - box.x <= kMaxFirstLineIndent &&
         step > 0.5f * last.height && step < 2.0f * std::max(last.height, box.height) &&
         starts_with_continuation(primitive_text(primitive));
}

// True when the primitive cannot join the block: too far below it, beside it (another column, on a
// page read by position; a reader's own order is followed across columns), or on a new line in a
// different size.
// True when the piece takes up at the top of the next column the sentence the block breaks off
// at the foot of its column: no paragraph start was guessed at it, it stands higher up the page
// and right of the block's last piece, and it starts in lower case.
bool runs_on_into_column(const TextAccumulator& acc, const model::Primitive& primitive) {
  const model::PrimitiveKind::Text* text = primitive.text();
  return text != nullptr && primitive.hints.empty() && primitive.bbox.y < acc.last_bbox.y &&
         primitive.bbox.x >= acc.last_bbox.x + acc.last_bbox.width &&
         model::starts_lower_case(text->content) && !model::ends_sentence(acc.text);
}

// A piece on the line of a paragraph's last piece but further right than this (page fractions)
// stands in a box of its own beside the paragraph.
constexpr float kSideGap = 0.2f;

// True when the piece stands on the line of the block's last piece, right of the block and far
// from it: the first line of a box set beside the block.
bool far_beside(const TextAccumulator& acc, const model::Primitive& primitive) {
  const model::BoundingBox& last = acc.last_bbox;
  return model::share_a_line(last, primitive.bbox) &&
         primitive.bbox.x - (last.x + last.width) > kSideGap &&
         !overlaps_horizontally(acc.bbox, primitive.bbox);
}

// True when the piece goes on under the block's last line: under the block, not beside it, no
// further down than a block gap.
bool right_under(const TextAccumulator& acc, const model::Primitive& primitive) {
  const model::BoundingBox& last = acc.last_bbox;
  const float step = primitive.bbox.y - last.y;
  return overlaps_horizontally(acc.bbox, primitive.bbox) && step > 0.5f * last.height &&
         step < kGapHeightFactor * std::max(last.height, primitive.bbox.height);
}

// True when `below` stands right under the piece: overlapping it across, one line further down.
bool below_piece(const model::Primitive& piece, const model::Primitive& below) {
  const float step = below.bbox.y - piece.bbox.y;
  return overlaps_horizontally(piece.bbox, below.bbox) && step > 0.5f * piece.bbox.height &&
         step < kGapHeightFactor * std::max(piece.bbox.height, below.bbox.height);
}

bool ends_in_word(std::string_view text);  // below

// Pieces whose bottoms lie apart by at most this share of the later one's height stand on one
// baseline.
constexpr float kBaselineShare = 0.25f;

// True when the box starts a line under the last piece, wholly left of it: the text wrapped.
bool wraps_under(const model::BoundingBox& last, const model::BoundingBox& box) {
  return box.x + box.width < last.x && box.y > last.y + 0.5f * last.height;
}

bool ends_block(const TextAccumulator& acc, const model::Primitive& primitive, bool by_position) {
  const float gap = primitive.bbox.y - (acc.bbox.y + acc.bbox.height);
  if (gap > kMinBlockGap && gap > std::max(acc.bbox.height, kMinGapHeight) * kGapHeightFactor)
    return true;
  const bool same_line =
      primitive.page == acc.last_page && model::share_a_line(acc.last_bbox, primitive.bbox);
  if (by_position && primitive.page == acc.last_page &&
      !overlaps_horizontally(acc.bbox, primitive.bbox) && !same_line &&
      !continues_indented_line(acc, primitive) && !runs_on_into_column(acc, primitive)) {
    return true;
  }
  // A run in another size on the same line (an index, a raised marker) belongs to the line. A
  // line wrapped under the last one may be set in the size of that line's largest piece too, when
  // the last piece is a word standing on that piece's baseline (a word in small capitals at the
  // line's end, not a raised note mark nor a figure).
  const auto* text = primitive.kind.get_if<model::PrimitiveKind::Text>();
  if (text == nullptr || !acc.font_size || same_line)
    return false;
  const auto differs = [&](float size) {
    const float larger = std::max(text->font_size, size);
    const float smaller = std::min(text->font_size, size);
    return larger / std::max(smaller, kMinRatioDivisor) > kMaxSizeRatio;
  };
  const model::BoundingBox& last = acc.last_bbox;
  const bool on_baseline =
      std::fabs(last.y + last.height - acc.line_bottom) <= kBaselineShare * last.height;
  return differs(*acc.font_size) &&
         !(acc.line_size && on_baseline && ends_in_word(acc.text) &&
           wraps_under(last, primitive.bbox) && !differs(*acc.line_size));
}

// True when the primitive starts a line below the block's last piece, on a page laid out in
// boxes (a reader without geometry gives boxes of no height).
bool on_next_line(const model::BoundingBox& last, std::uint32_t last_page,
                  const model::Primitive& primitive, std::uint32_t page) {
  if (!(last.height > 0.0f && primitive.bbox.height > 0.0f))
    return false;
  return page != last_page || !model::share_a_line(last, primitive.bbox);
}

std::optional<float> text_size(const model::Primitive& primitive) {
  if (const auto* text = primitive.kind.get_if<model::PrimitiveKind::Text>())
    return text->font_size;
  return std::nullopt;
}

// The text up to its first white space.
std::string_view first_word(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size()) {
    const model::DecodedChar decoded = model::decode_char(text, end);
    if (model::is_white_space(decoded.code_point))
      break;
    end += decoded.length;
  }
  return text.substr(0, end);
}

// Pieces of one word differ in size by less than this many points.
constexpr float kSameWordSizePt = 0.5f;
// A logo's letters drawn apart come in pieces of at most this many characters.
constexpr std::size_t kMaxLogoPiece = 2;

// True when the primitive's text goes on the word the block ends with: letters of one word drawn
// apart (a logo's letters, raised, lowered and kerned under each other) in pieces of a few
// characters, in one size abutting, or letters in another size kerned back into their neighbour.
// Whole words set touching in other fonts or colours, scripts set after a word and a word set
// against the number before it (labels of a chart's axis) stay apart.
bool logo_pieces(const TextAccumulator& acc, const model::Primitive& primitive,
                 std::string_view text, const PieceEdges& edges) {
  const std::optional<float> size = text_size(primitive);
  if (!acc.font_size || !size)
    return false;
  const std::string_view before = last_word(acc.text);
  if (model::utf8_char_count(before) > kMaxLogoPiece &&
      model::utf8_char_count(first_word(text)) > kMaxLogoPiece) {
    return false;
  }
  const std::optional<char32_t> first = first_char(text);
  if (before.empty() || !first)
    return false;
  const char32_t last =
      model::decode_char(before, model::previous_char_start(before, before.size())).code_point;
  if (u_isdigit(static_cast<UChar32>(last)) != 0 && u_isalpha(static_cast<UChar32>(*first)) != 0)
    return false;
  // In running text a symbol set against a letter is a formula's, not a logo's.
  if (acc.mode != TextMode::Heading && (u_isalnum(static_cast<UChar32>(last)) == 0 ||
                                        u_isalnum(static_cast<UChar32>(*first)) == 0)) {
    return false;
  }
  if (std::fabs(*acc.font_size - *size) < kSameWordSizePt)
    return pieces_abut(acc.last_edges, edges);
  // Letters of another size: a logo's, not a symbol set against a script.
  return u_isalpha(static_cast<UChar32>(last)) != 0 &&
         u_isalpha(static_cast<UChar32>(*first)) != 0 && pieces_kern_in(acc.last_edges, edges);
}

bool is_bold(const model::Primitive& primitive) {
  const auto* text = primitive.kind.get_if<model::PrimitiveKind::Text>();
  return text != nullptr && text->bold;
}

bool is_italic(const model::Primitive& primitive) {
  const auto* text = primitive.kind.get_if<model::PrimitiveKind::Text>();
  return text != nullptr && text->italic;
}

model::NodeKind block_kind(TextAccumulator& acc) {
  switch (acc.mode) {
    case TextMode::Heading: return model::NodeKind::Heading{acc.level, std::move(acc.text)};
    case TextMode::CodeBlock: return model::NodeKind::CodeBlock{std::nullopt, std::move(acc.text)};
    case TextMode::BlockQuote: return model::NodeKind::BlockQuote{std::move(acc.text)};
    case TextMode::Paragraph: break;
  }
  return model::NodeKind::Paragraph{std::move(acc.text)};
}

// True when the text, trailing white space ignored, ends in a letter, a comma, a semicolon or a
// word broken by a hyphen: in the middle of a sentence.
bool ends_in_word(std::string_view text) {
  const std::string_view trimmed = model::trim_end(text);
  if (trimmed.empty())
    return false;
  const std::size_t last_start = model::previous_char_start(trimmed, trimmed.size());
  const char32_t last = model::decode_char(trimmed, last_start).code_point;
  // A word broken at the line's end by a hyphen.
  if ((last == U'-' || last == U'\u2010' || last == U'\u00AD') && last_start > 0) {
    const char32_t before =
        model::decode_char(trimmed, model::previous_char_start(trimmed, last_start)).code_point;
    return u_isalpha(static_cast<UChar32>(before)) != 0;
  }
  return last == U',' || last == U';' || u_isalpha(static_cast<UChar32>(last));
}

// A block's last line runs on to its end when it reaches at least this share of the block's width.
constexpr float kRunOnShare = 0.6f;

// True when the block's last piece reaches about its right edge: its line was cut by the measure,
// not by the paragraph's end.
bool runs_to_its_end(const TextAccumulator& acc) {
  const model::BoundingBox& last = acc.last_bbox;
  return last.x + last.width - acc.bbox.x >= kRunOnShare * acc.bbox.width;
}

// True when the block leaves its page in the lower half and the primitive takes it up in the upper
// half of the next: text running over the page break, not a block ending high on its page.
bool crosses_the_break(const TextAccumulator& acc, const model::Primitive& first) {
  return acc.last_bbox.y + acc.last_bbox.height >= 0.5f && first.bbox.y <= 0.5f;
}

// A line of running text left of a page's first line makes that line no column's top: at least
// this share of the first line's width.
constexpr float kLeftLineShare = 0.5f;

// True when the piece stands in the first column of its page: no line of running text in its
// size, at least half its width, stands wholly left of it (the page's first column, set under a
// figure, while the piece heads the next column at the page's top). Text flowing over a page
// break goes on in the first column, so a piece standing further right takes up another sentence.
bool in_first_column(const model::Primitive& piece, std::span<const model::Primitive> primitives) {
  const std::optional<float> size = text_size(piece);
  if (!size)
    return true;
  return std::none_of(primitives.begin(), primitives.end(), [&](const model::Primitive& other) {
    const std::optional<float> other_size = text_size(other);
    if (!other_size || other.bbox.x + other.bbox.width > piece.bbox.x ||
        other.bbox.width < kLeftLineShare * piece.bbox.width)
      return false;
    const float larger = std::max(*size, *other_size);
    return larger / std::max(std::min(*size, *other_size), kMinRatioDivisor) <= kMaxSizeRatio;
  });
}

// True when the first line of the next page reads as the rest of the open paragraph.
bool continues_paragraph(const TextAccumulator& acc, const model::Primitive& first) {
  const std::string text = primitive_text(first);
  if (!text.empty() && starts_with_continuation(text))
    return true;
  if (ends_sentence(acc.text))
    return false;
  const float larger_width = std::max(acc.bbox.width, first.bbox.width);
  if (std::fabs(acc.bbox.x - first.bbox.x) > kMaxLeftShift ||
      std::fabs(acc.bbox.width - first.bbox.width) > kMaxWidthChange * larger_width) {
    return false;
  }
  const std::optional<float> size = text_size(first);
  if (!size || !acc.font_size)
    return false;
  return !(std::fabs(*size - *acc.font_size) >= kMaxSizeChange);
}

// True when the piece's size is the block's, within kMaxSizeRatio.
bool sized_like(const TextAccumulator& acc, const model::Primitive& piece) {
  const std::optional<float> size = text_size(piece);
  if (!size || !acc.font_size)
    return false;
  const float larger = std::max(*size, *acc.font_size);
  return larger / std::max(std::min(*size, *acc.font_size), kMinRatioDivisor) <= kMaxSizeRatio;
}

// The place on the new page where the open paragraph's sentence goes on past a figure set at the
// top of the page: first the figure (drawings, pictures and labels set in another size than the
// paragraph), then its caption, opened by its label ("Figure 12.") and ending a sentence, then,
// after a gap wider than the caption's lines leave, a line of words in the paragraph's size
// starting in lower case at the caption's left edge. Anything else at the page's top (a line of
// the paragraph's size before the caption, a first line after it in another size, in capitals or
// further along) takes the paragraph up nowhere.
std::optional<std::size_t> resume_past_figure(const TextAccumulator& acc,
                                              std::span<const model::Primitive> primitives) {
  bool figure = false;
  const model::Primitive* caption = nullptr;  // the caption's first piece
  const model::Primitive* caption_end = nullptr;
  float caption_bottom = 0.0f;
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    const model::Primitive& piece = primitives[idx];
    const AssemblerRole assigned = classify(piece);
    if (is_page_furniture(assigned))
      continue;
    const model::PrimitiveKind::Text* text = piece.text();
    if (text == nullptr || model::is_blank(text->content)) {
      figure = figure || caption == nullptr;
      continue;
    }
    const bool alike = sized_like(acc, piece);
    const model::BoundingBox& box = piece.bbox;
    if (caption == nullptr) {
      const bool label = detectors::table::lattice::caption_bands::opens_with_label(text->content);
      if (!alike && !label) {
        figure = true;
        continue;
      }
      if (!figure || !label)
        return std::nullopt;
      caption = caption_end = &piece;
      caption_bottom = box.y + box.height;
      continue;
    }
    if (box.y - caption_bottom <= 0.5f * box.height) {
      caption_end = &piece;  // a piece of the caption's lines
      caption_bottom = std::max(caption_bottom, box.y + box.height);
      continue;
    }
    // The words of the line the piece opens (a justified line may come word by word).
    std::size_t words = 0;
    for (std::size_t at = idx; at < primitives.size() && words < 3; ++at) {
      const model::PrimitiveKind::Text* on_line = primitives[at].text();
      if (on_line == nullptr || !model::share_a_line(box, primitives[at].bbox))
        break;
      words += model::word_count(on_line->content);
    }
    const bool resumes =
        alike && ends_sentence(primitive_text(*caption_end)) &&
        model::starts_lower_case(text->content) && words >= 3 &&
        std::fabs(box.x - caption->bbox.x) <= box.height && !piece.has_format_hints() &&
        (std::holds_alternative<roles::Paragraph>(assigned) ||
         std::holds_alternative<roles::PlainText>(assigned));
    return resumes ? std::optional<std::size_t>(idx) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

bool Assembler::hold_past_figure(std::span<const model::Primitive> primitives) {
  // The paragraph leaves its page in the lower half, on a line running on to about its right
  // edge and ending in a word or a comma: its sentence breaks off there.
  if (!ends_in_word(text_acc_->text) || !runs_to_its_end(*text_acc_) ||
      text_acc_->last_bbox.y + text_acc_->last_bbox.height < 0.5f)
    return false;
  const std::optional<std::size_t> resume = resume_past_figure(*text_acc_, primitives);
  if (!resume || (by_position_ && !in_first_column(primitives[*resume], primitives)))
    return false;
  held_acc_ = std::exchange(text_acc_, std::nullopt);
  held_resume_ = *resume;
  return true;
}

void Assembler::resume_held_paragraph(std::size_t prim_idx) {
  if (!held_acc_ || prim_idx != held_resume_)
    return;
  flush_text_acc();
  text_acc_ = std::exchange(held_acc_, std::nullopt);
  run_on_top_ = page_primitives_[prim_idx].bbox.y;
}

const model::Primitive* Assembler::next_text_piece(const model::Primitive* after) const {
  std::size_t from = current_idx_ + 1;
  if (after != nullptr && after >= page_primitives_.data() &&
      after < page_primitives_.data() + page_primitives_.size())
    from = static_cast<std::size_t>(after - page_primitives_.data()) + 1;
  for (std::size_t idx = from; idx < page_primitives_.size(); ++idx) {
    const model::Primitive& candidate = page_primitives_[idx];
    if (candidate.text() != nullptr && !is_page_furniture(classify(candidate)))
      return &candidate;
  }
  return nullptr;
}

void Assembler::switch_side_block(const model::Primitive& primitive) {
  if (!by_position_ || !text_acc_ || text_acc_->mode != TextMode::Paragraph ||
      text_acc_->last_page != page())
    return;
  if (side_acc_) {
    if (right_under(*side_acc_, primitive) && !right_under(*text_acc_, primitive)) {
      std::swap(text_acc_, side_acc_);
      side_first_ = !side_first_;
    }
    return;
  }
  // The box beside is parked only when the text after its first piece goes on right under the
  // open paragraph, in its sentence (the paragraph ends no sentence, the text starts in lower
  // case), and the text after that right under the piece: rows of two paragraphs. A label and
  // its value far right on each row of a list of figures stay one line, and so does a row of
  // justified text set with a wide gap.
  if (!far_beside(*text_acc_, primitive)) {
    park_beside_box(primitive);
    return;
  }
  const model::Primitive* next = next_text_piece();
  const model::Primitive* after_next = next != nullptr ? next_text_piece(next) : nullptr;
  if (after_next != nullptr &&
      right_under(*text_acc_, *next) && std::holds_alternative<roles::PlainText>(classify(*next)) &&
      !ends_sentence(text_acc_->text) && model::starts_lower_case(primitive_text(*next)) &&
      below_piece(primitive, *after_next)) {
    side_acc_ = std::move(text_acc_);
    text_acc_.reset();
    side_first_ = true;
  }
}

// A first line's indent is at most this many line heights.
constexpr float kMaxIndentLines = 1.5f;

// An icon's frame is at most this many of the paragraph's line heights tall and this many wide.
constexpr float kIconLines = 4.0f;
constexpr float kIconWidthLines = 6.0f;
// A word in an icon stands apart from the text beside it by at least this share of a line's
// height.
constexpr float kIconGapShare = 0.5f;
// The icon's other words read before the line beside it: at most this many.
constexpr std::size_t kIconWordsAhead = 4;

bool Assembler::set_apart_in_margin(const model::Primitive& primitive) {
  // One word or sign (no list marker) on a page read by position, drawn inside a small frame (an
  // icon) that stands apart left of a line of running text on its row: the open paragraph's last
  // piece, or one of the next pieces to come (after the icon's other words). The frames are
  // looked for only once such a line stands beside the word.
  const model::PrimitiveKind::Text* text = primitive.text();
  if (!by_position_ || text == nullptr || primitive.has_format_hints())
    return false;
  const std::string_view word = model::trim(text->content);
  if (word.empty() || word.find(' ') != std::string_view::npos || has_item_marker(word))
    return false;
  const model::BoundingBox& box = primitive.bbox;
  // A line of running text (three words at least) standing apart right of the word on its row.
  const auto apart_right = [&](const model::BoundingBox& line_box) {
    return model::share_a_line(line_box, box) &&
           box.x + box.width + kIconGapShare * line_box.height <= line_box.x;
  };
  const auto running_line = [](const model::Primitive& piece) {
    return model::word_count(piece.text()->content) >= 3;
  };
  const bool open = text_acc_ && text_acc_->mode == TextMode::Paragraph &&
                    text_acc_->last_page == page();
  const model::Primitive* beside = nullptr;
  if (open && apart_right(text_acc_->last_bbox)) {
    // The open paragraph's last piece, read before this one.
    const model::BoundingBox& last = text_acc_->last_bbox;
    for (std::size_t idx = std::min(current_idx_, page_primitives_.size()); idx-- > 0;) {
      const model::Primitive& other = page_primitives_[idx];
      if (other.text() != nullptr && other.bbox == last) {
        beside = running_line(other) ? &other : nullptr;
        break;
      }
    }
  }
  // Or the next piece that is no single word (the icon's other words come first).
  const model::Primitive* next = next_text_piece();
  for (std::size_t step = 0; beside == nullptr && next != nullptr && step < kIconWordsAhead;
       ++step) {
    if (running_line(*next)) {
      beside = apart_right(next->bbox) ? next : nullptr;
      break;
    }
    next = next_text_piece(next);
  }
  if (beside == nullptr)
    return false;
  // The word stands across a frame no more than kIconLines of the line's height tall and
  // kIconWidthLines wide, left of the line (a glyph's box, taken from its font's height, may reach
  // out of its frame up or down).
  const model::BoundingBox& line_box = beside->bbox;
  const float centre_y = box.y + 0.5f * box.height;
  const bool in_icon = std::any_of(
      page_primitives_.begin(), page_primitives_.end(), [&](const model::Primitive& frame) {
        const model::BoundingBox& f = frame.bbox;
        return frame.kind.is<model::PrimitiveKind::Rectangle>() &&
               f.height <= kIconLines * line_box.height &&
               f.width <= kIconWidthLines * line_box.height && f.x <= box.x &&
               box.x + box.width <= f.x + f.width && f.y <= centre_y &&
               centre_y <= f.y + f.height && f.x + f.width <= line_box.x;
      });
  if (!in_icon)
    return false;
  // An open paragraph the icon's line does not go on with (one of another column) ends first.
  if (open) {
    const model::BoundingBox& last = text_acc_->last_bbox;
    if (!(box.y + box.height > last.y && box.y < last.y + 2.0f * last.height))
      flush_text_acc();
  }
  model::DocumentNode node;
  node.source = primitive_source(primitive);
  node.bbox = box;
  node.page = page();
  node.page_end = page() + 1;
  node.kind = model::NodeKind::Paragraph{std::string(word)};
  icon_word_ = box;
  emit_node(std::move(node));
  return true;
}

bool Assembler::runs_on_right_under(const model::Primitive& primitive) const {
  // The open paragraph's last line is full: it spans the piece's measure but for a first line's
  // indent, and the piece's first word would not have fit after it (text wrapped there, not a
  // title or a label over lines of their own). The piece starts no further right than that line
  // (a byline set flush right or centred under a title does not), in its size; the line ends on
  // a whole word (a word broken by a hyphen is for the hyphen run-on to take); the piece is a
  // line of words, not a fragment of a formula.
  const model::PrimitiveKind::Text* text = primitive.text();
  if (!text_acc_ || text_acc_->mode != TextMode::Paragraph || text_acc_->last_page != page() ||
      text == nullptr || primitive.has_format_hints() || !text_acc_->font_size ||
      !right_under(*text_acc_, primitive))
    return false;
  const std::string_view open = model::trim_end(text_acc_->text);
  const std::string_view piece = model::trim(text->content);
  const model::BoundingBox& last = text_acc_->last_bbox;
  const float larger = std::max(text->font_size, *text_acc_->font_size);
  const float smaller = std::min(text->font_size, *text_acc_->font_size);
  const float first_word = detectors::word_room(piece, primitive.bbox.width).first_word;
  return !open.empty() && open.back() != '-' && ends_in_word(open) &&
         model::starts_lower_case(piece) && !has_item_marker(piece) &&
         model::word_count(piece) >= 2 && smaller > 0.0f &&
         larger / smaller <= kMaxSizeRatio && primitive.bbox.x <= last.x + 0.5f * last.height &&
         primitive.bbox.x + primitive.bbox.width - (last.x + last.width) < first_word &&
         last.width + first_word + kMaxIndentLines * last.height >= primitive.bbox.width;
}

bool Assembler::resumes_in_next_column(const model::Primitive& primitive) {
  // A paragraph start guessed at the top of the next column is overruled by a line reading as the
  // rest of the open sentence: a line of the column's measure in lower case, higher up the page
  // than the open paragraph (of several lines) and right of it, whose last line runs on to about
  // its right edge and ends in a word or a comma.
  if (!text_acc_ || text_acc_->mode != TextMode::Paragraph || text_acc_->last_page != page() ||
      primitive.has_format_hints())
    return false;
  const model::BoundingBox& open = text_acc_->bbox;
  const model::BoundingBox& box = primitive.bbox;
  const bool lines = open.height > 1.5f * text_acc_->last_bbox.height;
  column_run_on_ = lines && box.y < open.y && box.x >= open.x + open.width &&
                   box.width >= kRunOnShare * open.width &&
                   model::starts_lower_case(primitive_text(primitive)) &&
                   ends_in_word(text_acc_->text) && runs_to_its_end(*text_acc_) &&
                   !text_right_above(primitive);
  return column_run_on_;
}

bool Assembler::text_right_above(const model::Primitive& primitive) const {
  const model::BoundingBox& box = primitive.bbox;
  return std::any_of(page_primitives_.begin(), page_primitives_.end(),
                     [&](const model::Primitive& other) {
                       const model::BoundingBox& above = other.bbox;
                       const float bottom = above.y + above.height;
                       return &other != &primitive && other.text() != nullptr &&
                              !model::is_blank(other.text()->content) && bottom <= box.y + 0.5f * box.height &&
                              box.y - bottom < kGapHeightFactor * box.height &&
                              overlaps_horizontally(above, box);
                     });
}

bool Assembler::keeps_side_blocks(const model::Primitive& primitive) {
  if (!text_acc_ || text_acc_->mode != TextMode::Paragraph || text_acc_->last_page != page())
    return false;
  if (side_acc_) {
    // Rows of two paragraphs: a piece in lower case right under either goes on with it.
    return model::starts_lower_case(primitive_text(primitive)) &&
           (right_under(*text_acc_, primitive) || right_under(*side_acc_, primitive));
  }
  return park_beside_box(primitive);
}

bool Assembler::drawn_beside_open(const model::Primitive& primitive) const {
  if (!text_acc_ || text_acc_->mode != TextMode::Paragraph || text_acc_->last_page != page())
    return false;
  // The drawing and the page's next text both stand far to one side of the paragraph: the drawing
  // frames the box the text opens.
  const model::Primitive* next = next_text_piece();
  if (next == nullptr)
    return false;
  const model::BoundingBox& open = text_acc_->bbox;
  const auto far_left = [&](const model::BoundingBox& box) {
    return open.x - (box.x + box.width) > kSideGap;
  };
  const auto far_right = [&](const model::BoundingBox& box) {
    return box.x - (open.x + open.width) > kSideGap;
  };
  return (far_left(primitive.bbox) && far_left(next->bbox)) ||
         (far_right(primitive.bbox) && far_right(next->bbox));
}

bool Assembler::park_beside_box(const model::Primitive& primitive) {
  // A box opening on the row under the open paragraph, far beside it, while the row's next piece,
  // far from the box's, goes on under the paragraph in its sentence: the paragraph is parked
  // beside the box.
  const model::BoundingBox& last = text_acc_->last_bbox;
  const model::BoundingBox& box = primitive.bbox;
  const float step = box.y - last.y;
  const float gap = std::max(box.x - (text_acc_->bbox.x + text_acc_->bbox.width),
                             text_acc_->bbox.x - (box.x + box.width));
  if (!(step > 0.5f * last.height) ||
      !(step < kGapHeightFactor * std::max(last.height, box.height)) || !(gap > kSideGap) ||
      ends_sentence(text_acc_->text))
    return false;
  const model::Primitive* next = next_text_piece();
  if (next == nullptr || !model::share_a_line(box, next->bbox) || !right_under(*text_acc_, *next) ||
      !model::starts_lower_case(primitive_text(*next)) ||
      !(std::max(next->bbox.x - (box.x + box.width), box.x - (next->bbox.x + next->bbox.width)) >
        kSideGap))
    return false;
  side_acc_ = std::exchange(text_acc_, std::nullopt);
  side_first_ = true;
  return true;
}

void Assembler::text_step(const model::Primitive& primitive, TextMode mode, std::uint8_t level,
                          float confidence) {
  const bool run_on = std::exchange(column_run_on_, false);
  if (mode == TextMode::Paragraph)
    switch_side_block(primitive);
  else if (side_acc_)
    flush_text_acc();
  std::string text = primitive_text(primitive);
  auto attributes = inline_attribute_pairs(primitive.hints);
  const bool level_must_match = mode == TextMode::Heading;
  // On a page read by position, a numbered line under a heading ("1.", "3.2.1") is the next
  // heading.
  const bool next_numbered_head =
      mode == TextMode::Heading && by_position_ && text_acc_ &&
      on_next_line(text_acc_->last_bbox, text_acc_->last_page, primitive, page()) &&
      (has_item_marker(text) ||
       detectors::heading::subsection_number_length(model::trim(text)) > 0);
  const bool same_block =
      text_acc_ && text_acc_->mode == mode && !(level_must_match && text_acc_->level != level) &&
      !next_numbered_head &&
      (run_on || !ends_block(*text_acc_, primitive, by_position_));
  if (!same_block) {
    // A block parked beside the open one stays parked while a new block opens beside it.
    if (text_acc_ || !side_acc_)
      flush_text_acc();
    TextAccumulator acc;
    acc.text = std::move(text);
    acc.attributes = std::move(attributes);
    acc.source = primitive_source(primitive);
    acc.font_size = text_size(primitive);
    acc.line_size = acc.font_size;
    acc.line_bottom = primitive.bbox.y + primitive.bbox.height;
    acc.bbox = primitive.bbox;
    acc.last_bbox = primitive.bbox;
    acc.last_edges = piece_edges(primitive);
    acc.last_bold = is_bold(primitive);
    acc.italic = is_italic(primitive);
    acc.first_page = acc.last_page = page();
    acc.confidence = confidence;
    acc.mode = mode;
    acc.level = level;
    text_acc_ = std::move(acc);
    return;
  }
  TextAccumulator& acc = *text_acc_;
  acc.heading_label = false;
  const PieceEdges edges = piece_edges(primitive);
  // A script, or a piece in the script's size going on with it ("L", "×", "h" of a raised "L×h").
  const std::optional<float> size = text_size(primitive);
  const ScriptJoin on_word = acc.last_page == page()
                                 ? script_join({acc.last_edges, acc.font_size, acc.last_script},
                                               edges, size)
                                 : ScriptJoin{};
  const bool script = mode != TextMode::CodeBlock && on_word.script;
  if (mode == TextMode::CodeBlock) {
    if (!acc.text.empty() && !text.empty())
      acc.text += '\n';
    acc.text += text;
  } else if ((mode == TextMode::Heading || mode == TextMode::Paragraph) &&
             acc.last_page == page() &&
             (logo_pieces(acc, primitive, text, edges) || on_word.on_word)) {
    acc.text += text;
  } else {
    join_line(acc.text, text, on_next_line(acc.last_bbox, acc.last_page, primitive, page()));
    if (size && (wraps_under(acc.last_bbox, primitive.bbox) || !acc.line_size ||
                 *size >= *acc.line_size)) {
      acc.line_size = size;
      acc.line_bottom = primitive.bbox.y + primitive.bbox.height;
    }
  }
  acc.bbox = box_union(acc.bbox, primitive.bbox);
  acc.last_bbox = primitive.bbox;
  acc.last_edges = edges;
  acc.last_script = script;
  acc.last_bold = is_bold(primitive);
  acc.italic = acc.italic && is_italic(primitive);
  acc.last_page = page();
  acc.confidence = std::fmin(acc.confidence, confidence);
  std::move(attributes.begin(), attributes.end(), std::back_inserter(acc.attributes));
  if (const std::optional<float> size = text_size(primitive))
    acc.font_size = size;
}

void Assembler::continue_text(const model::Primitive& primitive) {
  TextAccumulator& acc = *text_acc_;
  const std::string text = primitive_text(primitive);
  PieceEdges edges = piece_edges(primitive);
  if (acc.last_page == page()) {
    append_element_piece(acc.text, text, acc.last_edges, edges, acc.mode == TextMode::CodeBlock);
  } else {
    if (acc.mode == TextMode::CodeBlock && !acc.text.empty() && !text.empty())
      acc.text += '\n';
    append_element_text(acc.text, text);
  }
  acc.bbox = box_union(acc.bbox, primitive.bbox);
  acc.last_bbox = primitive.bbox;
  acc.last_edges = edges;
  acc.last_script = false;
  acc.last_bold = is_bold(primitive);
  acc.italic = acc.italic && is_italic(primitive);
  acc.last_page = page();
  auto attributes = inline_attribute_pairs(primitive.hints);
  std::move(attributes.begin(), attributes.end(), std::back_inserter(acc.attributes));
  if (const std::optional<float> size = text_size(primitive))
    acc.font_size = size;
  acc.line_size = acc.font_size;
  acc.line_bottom = primitive.bbox.y + primitive.bbox.height;
}

void Assembler::flush_text_acc() {
  decoration_break_ = false;
  underline_break_ = false;
  std::optional<TextAccumulator> open = std::exchange(text_acc_, std::nullopt);
  std::optional<TextAccumulator> side = std::exchange(side_acc_, std::nullopt);
  if (side && side_first_)
    std::swap(open, side);
  if (open)
    emit_text_block(std::move(*open));
  if (side)
    emit_text_block(std::move(*side));
}

void Assembler::emit_text_block(TextAccumulator acc) {
  if (acc.mode != TextMode::CodeBlock)
    drop_soft_hyphens(acc.text);
  if (acc.text.empty())
    return;
  model::DocumentNode node;
  node.source = std::move(acc.source);
  node.bbox = acc.bbox;
  node.confidence = acc.confidence;
  node.page = acc.first_page;
  node.page_end = acc.last_page + 1;
  for (auto& [key, value] : acc.attributes)
    node.attributes.try_emplace(std::move(key), std::move(value));
  if (acc.mode == TextMode::Heading) {
    const auto* guessed = acc.source.get_if<model::StructureSource::HeuristicDetected>();
    float size = guessed != nullptr && acc.font_size ? *acc.font_size : kNoSize;
    // A labelled head in italics ("A. Noise calibration") ranks under a head of its size set
    // otherwise ("II. Background"): a paper's subsection under its section.
    if (guessed != nullptr && acc.italic && !acc.last_bold &&
        detectors::heading::section_label_length(model::trim(acc.text)) > 0)
      size -= kItalicHeadStep;
    heading_sizes_.push_back(size);
  }
  node.kind = block_kind(acc);
  emit_node(std::move(node));
}

void Assembler::continue_or_flush_paragraph(std::span<const model::Primitive> primitives) {
  // A figure and its caption at the page's top, the sentence going on under them: the figure's
  // first label is no rest of the sentence, whatever its case.
  if (hold_past_figure(primitives))
    return;
  for (const model::Primitive& primitive : primitives) {
    const AssemblerRole assigned = classify(primitive);
    if (is_page_furniture(assigned))
      continue;
    // A paragraph start guessed for the page's first line (every page's first line gets one) is
    // overruled by a first line that reads as the rest of the open sentence: it runs on in lower
    // case after text ending in a word or a comma (not after a sentence, nor after a lone page
    // number) on a line that runs on to about the block's right edge, leaving its page in the
    // lower half for the upper half of the next. On a page read by position the line stands in
    // the page's first column.
    const bool guessed_start =
        std::holds_alternative<roles::Paragraph>(assigned) && !primitive.has_format_hints();
    const bool runs_on = guessed_start
                             ? ends_in_word(text_acc_->text) && runs_to_its_end(*text_acc_) &&
                                   crosses_the_break(*text_acc_, primitive) &&
                                   model::starts_lower_case(primitive_text(primitive))
                             : std::holds_alternative<roles::PlainText>(assigned) &&
                                   continues_paragraph(*text_acc_, primitive);
    if (!runs_on || (by_position_ && !in_first_column(primitive, primitives))) {
      flush_text_acc();
      return;
    }
    if (guessed_start)
      run_on_top_ = primitive.bbox.y;
    return;
  }
  flush_text_acc();
}

}  // namespace kivo::structure::assembler
