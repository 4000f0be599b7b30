#include "formats/pdf/tagged/text_apply.hpp"

#include <algorithm>
#include <unordered_map>

#include "formats/pdf/tagged/loose_text.hpp"
#include "formats/pdf/tagged/run_layout.hpp"
#include "formats/pdf/tagged/semantics.hpp"
#include "model/list_bullets.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::pdf::tagged::text_apply {
namespace {

using kivo::model::GeometryProvenance;
using kivo::model::GeometrySpace;
using kivo::model::SemanticHint;
using kivo::model::ValueOrigin;

// The paragraph the first text outside the structure opens, and who says so.
constexpr float kFallbackConfidence = 0.9f;
constexpr std::string_view kFallbackDetector = "tagged-pdf-role-inference";
// The most digits of a list item's number.
constexpr std::size_t kMaxLabelDigits = 3;

constexpr GeometryProvenance kObserved{ValueOrigin::Observed, GeometrySpace::PhysicalPage};
constexpr GeometryProvenance kReconstructed{ValueOrigin::Reconstructed,
                                            GeometrySpace::PhysicalPage};

bool is_rtl_char(char32_t ch) {
  return (ch >= 0x0590 && ch <= 0x05FF) || (ch >= 0x0600 && ch <= 0x06FF) ||
         (ch >= 0x0750 && ch <= 0x077F) || (ch >= 0x08A0 && ch <= 0x08FF) ||
         (ch >= 0xFB50 && ch <= 0xFDFF) || (ch >= 0xFE70 && ch <= 0xFEFF);
}

bool has_rtl_char(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const kivo::model::DecodedChar decoded = kivo::model::decode_char(text, pos);
    if (is_rtl_char(decoded.code_point))
      return true;
    pos += decoded.length;
  }
  return false;
}

// True when the text opens with a list item's label: a bullet, or a number of at most
// kMaxLabelDigits digits or one letter closed by '.' or ')', followed by a space or nothing.
bool opens_with_item_label(std::string_view text) {
  if (kivo::model::opens_with_list_bullet(text))
    return true;
  const std::string_view t = kivo::model::trim_start(text);
  if (t.empty())
    return false;
  const auto ends_label = [t](std::size_t pos) {
    return pos == t.size() || t[pos] == ' ' || t[pos] == '\t';
  };
  std::size_t label = 0;
  while (label < t.size() && t[label] >= '0' && t[label] <= '9')
    ++label;
  if (label == 0 && ((t[0] >= 'a' && t[0] <= 'z') || (t[0] >= 'A' && t[0] <= 'Z')))
    label = 1;
  if (label == 0 || label > kMaxLabelDigits || label >= t.size())
    return false;
  return (t[label] == '.' || t[label] == ')') && ends_label(label + 1);
}

// The binding of one page in progress.
class Binder {
 public:
  Binder(std::vector<types::TextSpan> spans, const model::TaggedPageContext& page,
         std::span<const std::uint32_t> textless_mcids)
      : spans_(std::move(spans)),
        page_(page),
        textless_mcids_(textless_mcids),
        claimed_(spans_.size(), false) {
    by_mcid_.reserve(spans_.size());
    for (std::size_t idx = 0; idx < spans_.size(); ++idx) {
      if (spans_[idx].mcid)
        by_mcid_[*spans_[idx].mcid].push_back(idx);
    }
    result_.spans.reserve(spans_.size());
  }

  TaggedTextResult run() {
    for (const model::TaggedReadingItem& item : page_.reading_items)
      std::visit([this](const auto& value) { apply(value); }, item);
    append_unclaimed();
    lay_runs_into_paragraphs();
    result_.unanchored_hints = pending_.size() + unanchored_previous_;
    return std::move(result_);
  }

 private:
  void apply(const model::HintItem& item) { pending_.push_back(item.hint); }

  // A section end closes the innermost open section. When that section's start still waits for
  // a span, the section drew no text of its own: neither bracket is shown, so the next section
  // does not open inside it.
  void apply(const model::HintForPreviousItem& item) {
    if (!pending_.empty() && item.hint.kind.is<kivo::model::HintKind::SectionEnd>() &&
        pending_.back().kind.is<kivo::model::HintKind::SectionStart>()) {
      pending_.pop_back();
      return;
    }
    if (result_.spans.empty()) {
      ++unanchored_previous_;
      return;
    }
    semantics::add_span_hint(result_.spans.back().hints, item.hint);
  }

  void apply(const model::ContentItem& item) {
    bool matched = false;
    const auto found = by_mcid_.find(item.mcid);
    if (found != by_mcid_.end()) {
      for (const std::size_t idx : found->second) {
        if (claimed_[idx])
          continue;
        claimed_[idx] = true;
        matched = true;
        output(
            TaggedTextSpan{spans_[idx], item.hints, item.language, item.language_origin, kObserved},
            item.block, item.formula);
      }
    }
    if (!matched && !std::binary_search(textless_mcids_.begin(), textless_mcids_.end(), item.mcid))
      ++result_.unmatched_items;
  }

  void apply(const model::ActualTextItem& item) {
    std::vector<std::size_t> collected;
    for (const std::uint32_t mcid : item.mcids) {
      const auto found = by_mcid_.find(mcid);
      if (found == by_mcid_.end())
        continue;
      for (const std::size_t idx : found->second) {
        if (!claimed_[idx])
          collected.push_back(idx);
      }
    }
    std::sort(collected.begin(), collected.end());
    collected.erase(std::unique(collected.begin(), collected.end()), collected.end());
    std::optional<std::string> text = model::normalize_text_value(item.text);
    if (collected.empty() || !text) {
      ++result_.unmatched_items;
      return;
    }
    for (const std::size_t idx : collected)
      claimed_[idx] = true;
    const std::vector<types::TextSpan> gathered = gather_spans(spans_, collected);
    output(TaggedTextSpan{actual_text_span(std::move(*text), gathered), item.hints, item.language,
                          item.language_origin, kReconstructed},
           item.block, item.formula);
  }

  // Appends a bound span; the hints waiting for the next span go to it. A span of the same text
  // block as the span before it continues that block (a run's spans once their paragraphs are
  // known), on a line of its own when it starts another part of a list item's text on a line
  // below.
  void output(TaggedTextSpan tagged, std::optional<model::TextBlock> block,
              std::optional<std::size_t> formula = std::nullopt) {
    if (formula)
      formulas_.note(*formula, tagged.span.bbox, result_.spans.size());
    for (SemanticHint& hint : pending_)
      semantics::add_span_hint(tagged.hints, std::move(hint));
    pending_.clear();
    if (block && !block->by_position && block == last_block_ && !result_.spans.empty()) {
      const bool line_below =
          !kivo::model::share_a_line(result_.spans.back().span.bbox, tagged.span.bbox);
      continues(tagged,
                line_below && model::starts_part_line(*last_block_, *block, tagged.span.text));
    }
    blocks_.push_back(block);
    if (result_.spans.empty())
      result_.first_block = block;
    result_.last_block = block;
    last_block_ = block;
    result_.spans.push_back(std::move(tagged));
  }

  // A span placed next to an output span: before or after it.
  struct Placement {
    std::size_t at = 0;  // index into result_.spans
    bool before = false;
    std::size_t span = 0;  // index into spans_
    // After it: set after the bound text on its line without being part of its run.
    run_layout::Piece piece = run_layout::Piece::Own;
  };

  // Puts each placed span beside the output span it names, in that span's text block, continuing
  // the block: before it, it takes the span's place (its hints, a section start it opens) and
  // the span continues it; after it, it continues the span.
  void place_beside(std::vector<Placement>& placed) {
    if (placed.empty())
      return;
    std::stable_sort(placed.begin(), placed.end(), [](const Placement& a, const Placement& b) {
      return a.at != b.at ? a.at < b.at : a.before > b.before;
    });
    std::vector<TaggedTextSpan> spans;
    std::vector<std::optional<model::TextBlock>> blocks;
    std::vector<run_layout::Piece> pieces;
    spans.reserve(result_.spans.size() + placed.size());
    blocks.reserve(spans.capacity());
    pieces.reserve(spans.capacity());
    std::size_t next = 0;
    const auto inside = [](const std::optional<model::TextBlock>& block) {
      return block && !block->by_position;
    };
    for (std::size_t at = 0; at < result_.spans.size(); ++at) {
      TaggedTextSpan& owner = result_.spans[at];
      for (; next < placed.size() && placed[next].at == at && placed[next].before; ++next) {
        TaggedTextSpan added{spans_[placed[next].span], {}, owner.language, owner.language_origin,
                             kObserved};
        for (const SemanticHint& hint : owner.hints) {
          if (!hint.kind.is<kivo::model::HintKind::SectionEnd>())
            added.hints.push_back(hint);
        }
        std::erase_if(owner.hints, [](const SemanticHint& hint) {
          return hint.kind.is<kivo::model::HintKind::SectionStart>() ||
                 hint.kind.is<kivo::model::HintKind::ContinuesPrevious>();
        });
        if (inside(blocks_[at]))
          continues(owner);
        spans.push_back(std::move(added));
        blocks.push_back(blocks_[at]);
        pieces.push_back(run_layout::Piece::Own);
      }
      spans.push_back(std::move(owner));
      blocks.push_back(blocks_[at]);
      pieces.push_back(run_layout::Piece::Own);
      for (; next < placed.size() && placed[next].at == at; ++next) {
        const TaggedTextSpan& last = spans.back();
        TaggedTextSpan added{spans_[placed[next].span], {}, last.language, last.language_origin,
                             kObserved};
        for (const SemanticHint& hint : last.hints) {
          if (!semantics::is_section_boundary(hint))
            semantics::add_hint_if_missing(added.hints, hint);
        }
        if (inside(blocks_[at]))
          continues(added);
        spans.push_back(std::move(added));
        blocks.push_back(blocks_[at]);
        pieces.push_back(placed[next].piece);
      }
    }
    result_.spans = std::move(spans);
    blocks_ = std::move(blocks);
    pieces_ = std::move(pieces);
  }

  static void continues(TaggedTextSpan& tagged, bool new_line = false) {
    semantics::add_hint_if_missing(
        tagged.hints,
        SemanticHint::from_format(kivo::model::HintKind::ContinuesPrevious{new_line}));
  }

  // Each stretch of spans of one run goes on the paragraph before it except where a paragraph
  // of the run starts.
  void lay_runs_into_paragraphs() {
    std::vector<TaggedTextSpan>& spans = result_.spans;
    std::size_t begin = 0;
    while (begin < spans.size()) {
      std::size_t end = begin + 1;
      if (!blocks_[begin] || !blocks_[begin]->by_position) {
        begin = end;
        continue;
      }
      while (end < spans.size() && blocks_[end] == blocks_[begin])
        ++end;
      const std::span<const run_layout::Piece> pieces =
          end <= pieces_.size()
              ? std::span<const run_layout::Piece>(pieces_).subspan(begin, end - begin)
              : std::span<const run_layout::Piece>();
      const std::vector<bool> starts = run_layout::paragraph_starts(
          std::span<const TaggedTextSpan>(spans).subspan(begin, end - begin), pieces);
      for (std::size_t idx = begin + 1; idx < end; ++idx) {
        if (!starts[idx - begin])
          continues(spans[idx]);
      }
      begin = end;
    }
  }

  static bool is_paragraph(const TaggedTextSpan& tagged) {
    return std::any_of(tagged.hints.begin(), tagged.hints.end(), [](const SemanticHint& hint) {
      return hint.kind.is<kivo::model::HintKind::Paragraph>();
    });
  }

  // Spans no item claimed follow in physical order. A glyph drawn inside a formula's area outside
  // its marked content (a radical sign, a fence) goes into that formula, after its last span;
  // a text right under an output line it reaches across follows that line (line_above) unless
  // output text of another block stands beside it on its own line (beside). Text so
  // placed is not bound to the structure and counts as fallback text. Spans the page draws as
  // artifacts (a contents page's dot leaders, decorations) are not part of the structure's text
  // and are left out when the structure gives the page reading items.
  void append_unclaimed() {
    const bool structured = !page_.reading_items.empty();
    loose_text::BoundLines lines(result_.spans, blocks_);
    const std::vector<bool> overlaid = lines.overlaid_texts(spans_, claimed_);
    std::vector<loose_text::Below> placed_below;
    std::vector<Placement> beside;
    for (std::size_t idx = 0; idx < spans_.size(); ++idx) {
      if (claimed_[idx] || !structured)
        continue;
      if (const loose_text::FormulaArea* area = formulas_.around(spans_[idx].bbox)) {
        claimed_[idx] = true;
        // Left of the formula's first span it goes first (a radical sign), else last.
        const kivo::model::BoundingBox& first = result_.spans[area->first].span.bbox;
        const kivo::model::BoundingBox& glyph = spans_[idx].bbox;
        const bool before = glyph.x + glyph.width / 2.0f < first.x;
        beside.push_back(Placement{before ? area->first : area->last, before, idx});
        continue;
      }
      if (spans_[idx].artifact && !spans_[idx].mcid) {
        claimed_[idx] = true;
        continue;
      }
      const loose_text::Beside beside_it = lines.beside(spans_[idx].bbox);
      if (overlaid[idx])
        continue;  // drawn over bound text: it has no place in its words
      if (beside_it.left) {
        // A text set right after bound text on its line (a field's placeholder after its label,
        // a separator printed after each entry of a row of links) follows it.
        claimed_[idx] = true;
        ++result_.fallback_spans;
        beside.push_back(Placement{*beside_it.left, false, idx, run_layout::Piece::Trailing});
        placed_below.push_back(
            loose_text::Below{spans_[idx].bbox, spans_[idx].font_size, *beside_it.left});
      } else if (const std::optional<std::size_t> at =
                     lines.line_above(spans_[idx], placed_below)) {
        // Text the producer drew outside the structure (a printed link address) right under the
        // lines of an element reads at that element's end; not when text of another element
        // stands beside it on its own line (a picture's alternative text before the title of the
        // next list item): it is that line's, not the run-on of the line above.
        if (beside_it.other &&
            !(blocks_[*beside_it.other] && blocks_[*beside_it.other] == blocks_[*at]))
          continue;
        claimed_[idx] = true;
        ++result_.fallback_spans;
        beside.push_back(Placement{*at, false, idx});
        placed_below.push_back(loose_text::Below{spans_[idx].bbox, spans_[idx].font_size, *at});
      }
    }
    place_beside(beside);
    bool first = true;
    for (std::size_t idx = 0; idx < spans_.size(); ++idx) {
      if (claimed_[idx])
        continue;
      model::TaggedContentMetadata metadata = page_.metadata_for_mcid(spans_[idx].mcid);
      // The first text drawn above the last line of the bound text cannot run on from it: it
      // opens a paragraph of its own rather than join the page's last paragraph. One that opens
      // with an item's label (a list's number printed outside the structure) is left to the
      // page's reading of lists, which takes it as an item where a paragraph would hide it.
      if (first && metadata.hints.empty() && !result_.spans.empty() &&
          is_paragraph(result_.spans.back()) && !opens_with_item_label(spans_[idx].text) &&
          spans_[idx].bbox.y + spans_[idx].bbox.height <= result_.spans.back().span.bbox.y) {
        metadata.hints.push_back(SemanticHint::from_heuristic(
            kivo::model::HintKind::Paragraph{}, kFallbackConfidence, kFallbackDetector));
      }
      first = false;
      output(TaggedTextSpan{std::move(spans_[idx]), std::move(metadata.hints),
                            std::move(metadata.language), metadata.language_origin, kObserved},
             std::nullopt);
      ++result_.fallback_spans;
    }
  }

  std::vector<types::TextSpan> spans_;
  const model::TaggedPageContext& page_;
  std::span<const std::uint32_t> textless_mcids_;
  std::vector<bool> claimed_;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> by_mcid_;
  std::vector<SemanticHint> pending_;
  std::size_t unanchored_previous_ = 0;
  std::optional<model::TextBlock> last_block_;  // text block of the last span output
  std::vector<std::optional<model::TextBlock>> blocks_;  // of every span output, in order
  std::vector<run_layout::Piece> pieces_;  // of the spans output when text was placed beside
  loose_text::FormulaAreas formulas_;
  TaggedTextResult result_;
};

}  // namespace

TaggedTextResult bind_spans_to_reading_items(std::vector<types::TextSpan> spans,
                                             const model::TaggedPageContext& page,
                                             std::span<const std::uint32_t> textless_mcids) {
  return Binder(std::move(spans), page, textless_mcids).run();
}

TaggedTextResult bind_spans_by_mcid(std::vector<types::TextSpan> spans,
                                    const model::TaggedPageContext& page) {
  TaggedTextResult result;
  result.spans.reserve(spans.size());
  for (types::TextSpan& span : spans) {
    model::TaggedContentMetadata metadata = page.metadata_for_mcid(span.mcid);
    result.spans.push_back(TaggedTextSpan{std::move(span), std::move(metadata.hints),
                                          std::move(metadata.language), metadata.language_origin,
                                          kObserved});
  }
  return result;
}

std::vector<types::TextSpan> gather_spans(std::span<const types::TextSpan> spans,
                                          std::span<const std::size_t> indices) {
  std::vector<types::TextSpan> gathered;
  gathered.reserve(indices.size());
  for (const std::size_t idx : indices)
    gathered.push_back(spans[idx]);
  return gathered;
}

types::TextSpan actual_text_span(std::string text, std::span<const types::TextSpan> collected) {
  const types::TextSpan& first = collected.front();
  types::TextSpan span;
  span.font_name = first.font_name;
  span.font_size = first.font_size;
  span.bold = first.bold;
  span.italic = first.italic;
  span.color = first.color;
  float x0 = first.bbox.x;
  float y0 = first.bbox.y;
  float x1 = first.bbox.x + first.bbox.width;
  float y1 = first.bbox.y + first.bbox.height;
  for (const types::TextSpan& part : collected) {
    x0 = std::min(x0, part.bbox.x);
    y0 = std::min(y0, part.bbox.y);
    x1 = std::max(x1, part.bbox.x + part.bbox.width);
    y1 = std::max(y1, part.bbox.y + part.bbox.height);
  }
  span.bbox = kivo::model::BoundingBox{x0, y0, x1 - x0, y1 - y0};
  span.direction = has_rtl_char(text) ? kivo::model::TextDirection::Rtl : first.direction;
  span.direction_origin = ValueOrigin::Reconstructed;
  span.text = std::move(text);
  return span;
}

}  // namespace kivo::formats::pdf::tagged::text_apply
