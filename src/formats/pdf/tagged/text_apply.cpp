#include "formats/pdf/tagged/text_apply.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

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

// Formula areas looked at for one glyph drawn outside every marked content.
constexpr std::size_t kFormulaLookups = 32;
// A line above a text drawn outside every marked content ends at most this share of the text's
// height above it, and at most this share of it below its top.
constexpr float kLineGap = 0.6f;
constexpr float kLineOverlap = 0.25f;
// A span beside a text drawn outside every marked content on its line stands at most this many of
// the text's heights away from it.
constexpr float kSideGapHeights = 1.5f;
// ... and reaches at most this share of its height into it (more: one is drawn over the other).
constexpr float kTouchHeights = 0.2f;
// Output spans looked at for one such text on its own line.
constexpr std::size_t kLineLookups = 64;
// The paragraph the first text outside the structure opens, and who says so.
constexpr float kFallbackConfidence = 0.9f;
constexpr std::string_view kFallbackDetector = "tagged-pdf-role-inference";
// Text set in sizes further apart than this ratio is not one element's.
constexpr float kSameSizeRatio = 1.1f;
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
      note_formula(*formula, tagged.span.bbox);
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

  // Where a formula's spans lie, and its first and last output spans.
  struct FormulaArea {
    std::size_t node = 0;
    kivo::model::BoundingBox box;
    std::size_t first = 0;  // indices into result_.spans
    std::size_t last = 0;
  };

  void note_formula(std::size_t node, const kivo::model::BoundingBox& box) {
    const std::size_t at = result_.spans.size();
    for (FormulaArea& area : formulas_) {
      if (area.node == node) {
        area.box = union_box(area.box, box);
        area.last = at;
        return;
      }
    }
    formulas_.push_back(FormulaArea{node, box, at, at});
  }

  static kivo::model::BoundingBox union_box(const kivo::model::BoundingBox& a,
                                            const kivo::model::BoundingBox& b) {
    const float x0 = std::min(a.x, b.x);
    const float y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width);
    const float y1 = std::max(a.y + a.height, b.y + b.height);
    return kivo::model::BoundingBox{x0, y0, x1 - x0, y1 - y0};
  }

  // The formula a glyph drawn outside every marked content belongs to: the one whose area holds
  // the glyph's middle height and reaches it across (touching it, within half its height). Areas
  // are looked up by their tops (sorted once), the closest few above the glyph's middle only.
  const FormulaArea* formula_around(const kivo::model::BoundingBox& box) {
    if (formulas_.empty())
      return nullptr;
    if (by_top_.size() != formulas_.size()) {
      by_top_.resize(formulas_.size());
      for (std::size_t idx = 0; idx < formulas_.size(); ++idx)
        by_top_[idx] = idx;
      std::sort(by_top_.begin(), by_top_.end(), [this](std::size_t a, std::size_t b) {
        return formulas_[a].box.y < formulas_[b].box.y;
      });
    }
    const float cy = box.y + box.height / 2.0f;
    const float reach = box.height / 2.0f;
    auto above = std::upper_bound(by_top_.begin(), by_top_.end(), cy,
                                  [this](float y, std::size_t idx) { return y < formulas_[idx].box.y; });
    for (std::size_t looked = 0; above != by_top_.begin() && looked < kFormulaLookups; ++looked) {
      const FormulaArea& area = formulas_[*--above];
      const bool level = cy <= area.box.y + area.box.height;
      const bool across = box.x <= area.box.x + area.box.width + reach &&
                          box.x + box.width >= area.box.x - reach;
      if (level && across)
        return &area;
    }
    return nullptr;
  }

  static bool reaches_across(const kivo::model::BoundingBox& a, const kivo::model::BoundingBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width;
  }

  static bool same_size(float a, float b) {
    const float larger = std::max(a, b);
    const float smaller = std::min(a, b);
    return smaller > 0.0f ? larger / smaller <= kSameSizeRatio : larger == smaller;
  }

  static bool is_paragraph(const TaggedTextSpan& tagged) {
    return std::any_of(tagged.hints.begin(), tagged.hints.end(), [](const SemanticHint& hint) {
      return hint.kind.is<kivo::model::HintKind::Paragraph>();
    });
  }

  static bool is_heading(const TaggedTextSpan& tagged) {
    return std::any_of(tagged.hints.begin(), tagged.hints.end(), [](const SemanticHint& hint) {
      return hint.kind.is<kivo::model::HintKind::Heading>();
    });
  }

  // Output spans by the bottoms of their boxes, sorted once the page's bound spans are all out.
  void index_bottoms() {
    if (by_bottom_.size() == result_.spans.size())
      return;
    by_bottom_.resize(result_.spans.size());
    for (std::size_t idx = 0; idx < by_bottom_.size(); ++idx)
      by_bottom_[idx] = idx;
    std::sort(by_bottom_.begin(), by_bottom_.end(), [this](std::size_t a, std::size_t b) {
      return bottom_of(result_.spans[a].span.bbox) < bottom_of(result_.spans[b].span.bbox);
    });
  }

  // The output spans standing on the line of a text drawn outside every marked content, at most
  // kSideGapHeights of the text's height away from it: the nearest ending left of it (a field's
  // label before its placeholder) and any other (a link's title right of a picture's alternative
  // text); and whether one is drawn over it. Output spans are looked up by their bottoms, a bounded
  // few.
  struct Beside {
    std::optional<std::size_t> left;
    std::optional<std::size_t> other;  // any not left of it
    bool overlaid = false;
  };
  Beside bound_text_beside(const kivo::model::BoundingBox& box) {
    index_bottoms();
    const float reach = kSideGapHeights * box.height;
    auto below = std::upper_bound(
        by_bottom_.begin(), by_bottom_.end(), box.y + 2.0f * box.height,
        [this](float y, std::size_t idx) { return y < bottom_of(result_.spans[idx].span.bbox); });
    Beside found;
    for (std::size_t count = 0; below != by_bottom_.begin() && count < kLineLookups; ++count) {
      const std::size_t idx = *--below;
      const kivo::model::BoundingBox& other = result_.spans[idx].span.bbox;
      if (bottom_of(other) <= box.y)
        break;
      const float gap = std::max(other.x - (box.x + box.width), box.x - (other.x + other.width));
      if (!kivo::model::share_a_line(other, box) || gap > reach)
        continue;
      const float right = other.x + other.width;
      const auto right_of = [this](std::size_t at) {
        const kivo::model::BoundingBox& span = result_.spans[at].span.bbox;
        return span.x + span.width;
      };
      const float slack = kTouchHeights * box.height;
      found.overlaid = found.overlaid || gap < -slack;
      if (right <= box.x + slack) {
        if (!found.left || right > right_of(*found.left))
          found.left = idx;
        continue;
      }
      found.other = idx;
    }
    return found;
  }

  // For each span, true when it is a text no item claimed that bound text is drawn over, or a piece
  // touching such a text on its line (its other letters). The texts are looked at from the top
  // down and from left to right.
  std::vector<bool> overlaid_texts() {
    std::vector<bool> overlaid(spans_.size(), false);
    std::vector<std::size_t> loose;
    for (std::size_t idx = 0; idx < spans_.size(); ++idx) {
      if (claimed_[idx] || spans_[idx].mcid)
        continue;
      loose.push_back(idx);
      overlaid[idx] = bound_text_beside(spans_[idx].bbox).overlaid;
    }
    std::sort(loose.begin(), loose.end(), [this](std::size_t a, std::size_t b) {
      const kivo::model::BoundingBox& first = spans_[a].bbox;
      const kivo::model::BoundingBox& second = spans_[b].bbox;
      return first.y != second.y ? first.y < second.y : first.x < second.x;
    });
    const auto touching = [this](std::size_t a, std::size_t b) {
      const kivo::model::BoundingBox& first = spans_[a].bbox;
      const kivo::model::BoundingBox& second = spans_[b].bbox;
      const float gap =
          std::max(second.x - (first.x + first.width), first.x - (second.x + second.width));
      return kivo::model::share_a_line(first, second) && gap <= 0.5f * first.height;
    };
    for (std::size_t at = 1; at < loose.size(); ++at) {
      if (overlaid[loose[at - 1]] && touching(loose[at - 1], loose[at]))
        overlaid[loose[at]] = true;
    }
    for (std::size_t at = loose.size(); at-- > 1;) {
      if (overlaid[loose[at]] && touching(loose[at - 1], loose[at]))
        overlaid[loose[at - 1]] = true;
    }
    return overlaid;
  }

  // The output span a text drawn outside every marked content goes after: on the nearest line
  // above it that reaches across it, ending within kLineGap of the text's height above it and set
  // in the text's size (a printed link address runs on in its link's size; a paragraph under a
  // heading, or set in another size, is no part of that line's element), the last in output order
  // of the spans of that line's text block (of the span reaching across when it has none); a text
  // placed so before it counts as a line too. A heading's line takes nothing: text drawn under it
  // is not its own. Output spans are looked up by their bottoms (sorted once), a bounded few.
  std::optional<std::size_t> line_above(std::size_t span) {
    index_bottoms();
    const kivo::model::BoundingBox& box = spans_[span].bbox;
    const float size = spans_[span].font_size;
    const float lowest = box.y + box.height * kLineOverlap;
    const float highest = box.y - box.height * kLineGap;
    auto above = std::upper_bound(
        by_bottom_.begin(), by_bottom_.end(), lowest,
        [this](float y, std::size_t idx) { return y < bottom_of(result_.spans[idx].span.bbox); });
    // The spans looked at, from the lowest bottom up, and the first that reaches across.
    std::array<std::size_t, kFormulaLookups> seen{};
    std::size_t count = 0;
    std::optional<std::size_t> reaching;
    for (; above != by_bottom_.begin() && count < kFormulaLookups; ++count) {
      const std::size_t idx = *--above;
      const kivo::model::BoundingBox& line = result_.spans[idx].span.bbox;
      if (bottom_of(line) < highest)
        break;
      seen[count] = idx;
      if (!reaching && reaches_across(line, box))
        reaching = idx;
    }
    if (reaching && (is_heading(result_.spans[*reaching]) ||
                     !same_size(result_.spans[*reaching].span.font_size, size))) {
      reaching.reset();
    }
    std::optional<std::size_t> best = reaching;
    float best_bottom = highest;
    if (reaching) {
      const kivo::model::BoundingBox& line = result_.spans[*reaching].span.bbox;
      best_bottom = bottom_of(line);
      const float line_top = best_bottom - line.height * kLineOverlap;
      for (std::size_t at = 0; at < count; ++at) {
        const std::size_t idx = seen[at];
        const bool on_line = bottom_of(result_.spans[idx].span.bbox) >= line_top;
        if (on_line && idx > *best && blocks_[idx] && blocks_[idx] == blocks_[*reaching])
          best = idx;
      }
    }
    const std::size_t recent = std::min(placed_below_.size(), kFormulaLookups);
    for (std::size_t back = 1; back <= recent; ++back) {
      const Below& placed = placed_below_[placed_below_.size() - back];
      const float bottom = bottom_of(placed.box);
      if (bottom <= lowest && bottom > best_bottom && reaches_across(placed.box, box) &&
          same_size(placed.size, size)) {
        best = placed.at;
        best_bottom = bottom;
      }
    }
    return best;
  }

  static float bottom_of(const kivo::model::BoundingBox& box) { return box.y + box.height; }

  // Spans no item claimed follow in physical order. A glyph drawn inside a formula's area outside
  // its marked content (a radical sign, a fence) goes into that formula, after its last span;
  // a text right under an output line it reaches across follows that line (line_above) unless
  // output text of another block stands beside it on its own line (bound_text_beside). Text so
  // placed is not bound to the structure and counts as fallback text. Spans the page draws as
  // artifacts (a contents page's dot leaders, decorations) are not part of the structure's text
  // and are left out when the structure gives the page reading items.
  void append_unclaimed() {
    const bool structured = !page_.reading_items.empty();
    const std::vector<bool> overlaid = overlaid_texts();
    std::vector<Placement> beside;
    for (std::size_t idx = 0; idx < spans_.size(); ++idx) {
      if (claimed_[idx] || !structured)
        continue;
      if (const FormulaArea* area = formula_around(spans_[idx].bbox)) {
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
      const Beside beside_it = bound_text_beside(spans_[idx].bbox);
      if (overlaid[idx])
        continue;  // drawn over bound text: it has no place in its words
      if (beside_it.left) {
        // A text set right after bound text on its line (a field's placeholder after its label,
        // a separator printed after each entry of a row of links) follows it.
        claimed_[idx] = true;
        ++result_.fallback_spans;
        beside.push_back(Placement{*beside_it.left, false, idx, run_layout::Piece::Trailing});
        placed_below_.push_back(Below{spans_[idx].bbox, spans_[idx].font_size, *beside_it.left});
      } else if (const std::optional<std::size_t> at = line_above(idx)) {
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
        placed_below_.push_back(Below{spans_[idx].bbox, spans_[idx].font_size, *at});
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
          bottom_of(spans_[idx].bbox) <= result_.spans.back().span.bbox.y) {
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
  std::vector<FormulaArea> formulas_;                     // of the page, in order met
  std::vector<std::size_t> by_top_;                       // formulas_ indices by area top
  std::vector<std::size_t> by_bottom_;                    // result_.spans indices by box bottom
  // A text placed after an output span by line_above.
  struct Below {
    kivo::model::BoundingBox box;
    float size = 0.0f;   // font size
    std::size_t at = 0;  // index into result_.spans
  };
  std::vector<Below> placed_below_;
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
