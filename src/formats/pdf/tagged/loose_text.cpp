/*
 * Decides where text no structure item claims goes on a tagged page, from its geometry alone.
 * FormulaAreas widens one box per formula node as the node's output spans are noted, then tells
 * which formula a stray glyph sits in. BoundLines indexes the page's output spans by box bottom on
 * first use and answers three questions for a loose text: which spans stand beside it, whether
 * bound text is drawn over it, and which output span it should follow. Each lookup binary-searches
 * a sorted list of indices, then walks a capped number of neighbours, so results depend on the
 * caps as well as on the geometry.
 */
#include "formats/pdf/tagged/loose_text.hpp"

#include <algorithm>
#include <array>

namespace kivo::formats::pdf::tagged::loose_text {
namespace {

using kivo::model::BoundingBox;
using kivo::model::SemanticHint;

// Formula areas looked at for one glyph drawn outside every marked content.
constexpr std::size_t kFormulaLookups = 32;
// Output spans, and texts placed before, looked at for the line above one such text.
constexpr std::size_t kLineAboveLookups = 32;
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
// Text set in sizes further apart than this ratio is not one element's.
constexpr float kSameSizeRatio = 1.1f;

// The smallest box holding both, built from the smaller left and top edges and the larger right
// and bottom edges.
BoundingBox union_box(const BoundingBox& a, const BoundingBox& b) {
  const float x0 = std::min(a.x, b.x);
  const float y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.width, b.x + b.width);
  const float y1 = std::max(a.y + a.height, b.y + b.height);
  return BoundingBox{x0, y0, x1 - x0, y1 - y0};
}

// y grows down the page here, so a larger bottom lies lower; line_above looks for lines above a
// text among smaller bottoms.
float bottom_of(const BoundingBox& box) {
  return box.y + box.height;
}

// True only when the boxes overlap horizontally by a positive amount; boxes that just touch at an
// edge do not count, and vertical position is ignored.
bool reaches_across(const BoundingBox& a, const BoundingBox& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width;
}

// Sizes 10 and 11 give a ratio of 1.1 and pass, while 10 and 11.5 fail; when the smaller size is
// not positive, only exactly equal sizes pass, which avoids dividing by zero.
bool same_size(float a, float b) {
  const float larger = std::max(a, b);
  const float smaller = std::min(a, b);
  return smaller > 0.0f ? larger / smaller <= kSameSizeRatio : larger == smaller;
}

// True for a heading hint of any level.
bool is_heading(const TaggedTextSpan& tagged) {
  return std::any_of(tagged.hints.begin(), tagged.hints.end(), [](const SemanticHint& hint) {
    return hint.kind.is<kivo::model::HintKind::Heading>();
  });
}

}  // namespace

// The search is linear in the number of formulas, and `first` is set only when the area is
// created, so the first call for a node fixes it; an added area makes by_top_ shorter than areas_,
// which tells around to rebuild.
void FormulaAreas::note(std::size_t node, const BoundingBox& box, std::size_t at) {
  for (FormulaArea& area : areas_) {
    if (area.node == node) {
      area.box = union_box(area.box, box);
      area.last = at;
      return;
    }
  }
  areas_.push_back(FormulaArea{node, box, at, at});
}

const FormulaArea* FormulaAreas::around(const BoundingBox& box) {
  if (areas_.empty())
    return nullptr;
  // The top-sorted index is rebuilt only when the area count has changed since the last lookup.
  if (by_top_.size() != areas_.size()) {
    by_top_.resize(areas_.size());
    for (std::size_t idx = 0; idx < areas_.size(); ++idx)
      by_top_[idx] = idx;
    std::sort(by_top_.begin(), by_top_.end(),
              [this](std::size_t a, std::size_t b) { return areas_[a].box.y < areas_[b].box.y; });
  }
  // Example: a glyph at y 100 and 20 high has its middle at 110 and a reach of 10.
  const float cy = box.y + box.height / 2.0f;
  const float reach = box.height / 2.0f;
  // This finds the first area whose top lies below the glyph's middle, so stepping back visits
  // areas whose tops are at or above the middle, nearest first.
  auto above = std::upper_bound(by_top_.begin(), by_top_.end(), cy,
                                [this](float y, std::size_t idx) { return y < areas_[idx].box.y; });
  for (std::size_t looked = 0; above != by_top_.begin() && looked < kFormulaLookups; ++looked) {
    const FormulaArea& area = areas_[*--above];
    // With the example glyph, an area at y 95 and 30 high (bottom 125) is level, since 110 <= 125.
    const bool level = cy <= area.box.y + area.box.height;
    // The glyph's horizontal extent must come within `reach` of the area on either side; a gap of
    // exactly `reach` still counts.
    const bool across =
        box.x <= area.box.x + area.box.width + reach && box.x + box.width >= area.box.x - reach;
    if (level && across)
      return &area;
  }
  return nullptr;
}

BoundLines::BoundLines(std::span<const TaggedTextSpan> output,
                       std::span<const std::optional<model::TextBlock>> blocks)
    : output_(output), blocks_(blocks) {}

// Sorted on the first lookup: a page whose text the structure claims whole needs none.
void BoundLines::index_bottoms() {
  // output_ is a fixed-size view, so once the index is built every later call returns here.
  if (by_bottom_.size() == output_.size())
    return;
  by_bottom_.resize(output_.size());
  for (std::size_t idx = 0; idx < by_bottom_.size(); ++idx)
    by_bottom_[idx] = idx;
  std::sort(by_bottom_.begin(), by_bottom_.end(), [this](std::size_t a, std::size_t b) {
    return bottom_of(output_[a].span.bbox) < bottom_of(output_[b].span.bbox);
  });
}

Beside BoundLines::beside(const BoundingBox& box) {
  index_bottoms();
  // Example: a text at y 100 and 10 high may stand at most 15 from a span; candidates end at or
  // above 120 and below 100.
  const float reach = kSideGapHeights * box.height;
  // The walk starts from the lowest bottom within the bound and moves up the page, stopping at the
  // first span ending at or above the text's top.
  auto below = std::upper_bound(
      by_bottom_.begin(), by_bottom_.end(), box.y + 2.0f * box.height,
      [this](float y, std::size_t idx) { return y < bottom_of(output_[idx].span.bbox); });
  Beside found;
  for (std::size_t count = 0; below != by_bottom_.begin() && count < kLineLookups; ++count) {
    const std::size_t idx = *--below;
    const BoundingBox& other = output_[idx].span.bbox;
    if (bottom_of(other) <= box.y)
      break;
    // Positive when the boxes stand apart and negative by the overlap otherwise: a span from 0 to
    // 50 and a text from 55 to 80 give max(-80, 5) = 5.
    const float gap = std::max(other.x - (box.x + box.width), box.x - (other.x + other.width));
    if (!kivo::model::share_a_line(other, box) || gap > reach)
      continue;
    const float right = other.x + other.width;
    const auto right_of = [this](std::size_t at) {
      const BoundingBox& span = output_[at].span.bbox;
      return span.x + span.width;
    };
    // With height 10 the slack is 2, so an overlap deeper than 2 marks the text as drawn over,
    // even for a span that is then counted as left of it.
    const float slack = kTouchHeights * box.height;
    found.overlaid = found.overlaid || gap < -slack;
    // A span ending at most the slack past the text's left edge counts as left; of these, the one
    // reaching furthest right is kept.
    if (right <= box.x + slack) {
      if (!found.left || right > right_of(*found.left))
        found.left = idx;
      continue;
    }
    // Each further qualifying span overwrites `other`, so it holds the last one met, the highest
    // up the page among those examined.
    found.other = idx;
  }
  return found;
}

std::vector<bool> BoundLines::overlaid_texts(std::span<const types::TextSpan> spans,
                                             const std::vector<bool>& claimed) {
  std::vector<bool> overlaid(spans.size(), false);
  std::vector<std::size_t> loose;
  for (std::size_t idx = 0; idx < spans.size(); ++idx) {
    // `claimed` must have an entry for every span; texts that are claimed or carry an MCID are
    // left false.
    if (claimed[idx] || spans[idx].mcid)
      continue;
    loose.push_back(idx);
    overlaid[idx] = beside(spans[idx].bbox).overlaid;
  }
  // Sorting by top and then by left makes neighbours in `loose` neighbours in reading order.
  std::sort(loose.begin(), loose.end(), [spans](std::size_t a, std::size_t b) {
    const BoundingBox& first = spans[a].bbox;
    const BoundingBox& second = spans[b].bbox;
    return first.y != second.y ? first.y < second.y : first.x < second.x;
  });
  // Touching means sharing a line and a gap of at most half the first text's height; any overlap
  // counts as touching.
  const auto touching = [spans](std::size_t a, std::size_t b) {
    const BoundingBox& first = spans[a].bbox;
    const BoundingBox& second = spans[b].bbox;
    const float gap =
        std::max(second.x - (first.x + first.width), first.x - (second.x + second.width));
    return kivo::model::share_a_line(first, second) && gap <= 0.5f * first.height;
  };
  // The forward pass carries a mark along a chain: if loose texts A, B and C touch in a row and
  // only A is overlaid, B and then C are marked.
  for (std::size_t at = 1; at < loose.size(); ++at) {
    if (overlaid[loose[at - 1]] && touching(loose[at - 1], loose[at]))
      overlaid[loose[at]] = true;
  }
  // The backward pass carries marks the other way, so a mark on C alone reaches B and A; together
  // the two passes mark every member of a touching chain that holds a mark.
  for (std::size_t at = loose.size(); at-- > 1;) {
    if (overlaid[loose[at]] && touching(loose[at - 1], loose[at]))
      overlaid[loose[at - 1]] = true;
  }
  return overlaid;
}

std::optional<std::size_t> BoundLines::line_above(const types::TextSpan& text,
                                                  std::span<const Below> placed) {
  index_bottoms();
  const BoundingBox& box = text.bbox;
  const float size = text.font_size;
  // Example: a text at y 100 and 10 high accepts lines ending between 94 (highest) and 102.5
  // (lowest).
  const float lowest = box.y + box.height * kLineOverlap;
  const float highest = box.y - box.height * kLineGap;
  // Stepping back from the first span ending below `lowest` walks up the page, so the lowest
  // candidates come first.
  auto above = std::upper_bound(
      by_bottom_.begin(), by_bottom_.end(), lowest,
      [this](float y, std::size_t idx) { return y < bottom_of(output_[idx].span.bbox); });
  // The spans looked at, from the lowest bottom up, and the first that reaches across.
  std::array<std::size_t, kLineAboveLookups> seen{};
  std::size_t count = 0;
  std::optional<std::size_t> reaching;
  for (; above != by_bottom_.begin() && count < kLineAboveLookups; ++count) {
    const std::size_t idx = *--above;
    const BoundingBox& line = output_[idx].span.bbox;
    // The walk stops at the first span ending above the window; anything further up is too far
    // above the text.
    if (bottom_of(line) < highest)
      break;
    // Each span examined is remembered, so the same-block search below need not walk the index
    // again.
    seen[count] = idx;
    // The reaching span is the lowest one met that overlaps the text horizontally.
    if (!reaching && reaches_across(line, box))
      reaching = idx;
  }
  // A heading or a differently sized reaching span drops the candidate and skips the block search,
  // leaving only `placed` texts able to supply a line.
  if (reaching &&
      (is_heading(output_[*reaching]) || !same_size(output_[*reaching].span.font_size, size))) {
    reaching.reset();
  }
  std::optional<std::size_t> best = reaching;
  // Starting at `highest` means a placed text must end inside the window to win when no span
  // reaches across.
  float best_bottom = highest;
  if (reaching) {
    const BoundingBox& line = output_[*reaching].span.bbox;
    best_bottom = bottom_of(line);
    // Example: a reaching span ending at 90 and 10 high takes spans ending at 87.5 or lower as
    // being on its line.
    const float line_top = best_bottom - line.height * kLineOverlap;
    for (std::size_t at = 0; at < count; ++at) {
      const std::size_t idx = seen[at];
      const bool on_line = bottom_of(output_[idx].span.bbox) >= line_top;
      // Among spans on that line in the reaching span's text block, the highest output index wins;
      // spans without a block are skipped, and blocks_ must be indexed like output_.
      if (on_line && idx > *best && blocks_[idx] && blocks_[idx] == blocks_[*reaching])
        best = idx;
    }
  }
  // Only the newest kLineAboveLookups placed texts are checked, newest first; one wins if it ends
  // lower than the current choice but still within the window, reaches across, and has the same
  // size.
  const std::size_t recent = std::min(placed.size(), kLineAboveLookups);
  for (std::size_t back = 1; back <= recent; ++back) {
    const Below& earlier = placed[placed.size() - back];
    const float bottom = bottom_of(earlier.box);
    if (bottom <= lowest && bottom > best_bottom && reaches_across(earlier.box, box) &&
        same_size(earlier.size, size)) {
      // Raising best_bottom means an older placed text must end lower still to replace this one.
      best = earlier.at;
      best_bottom = bottom;
    }
  }
  return best;
}

}  // namespace kivo::formats::pdf::tagged::loose_text
