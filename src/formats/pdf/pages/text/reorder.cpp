/*
 * Puts a page's spans into reading order, in place. reorder_spans sorts every span by top, then x,
 * and then re-sorts each slot of neighbouring tops by x. reorder_within_marked_content collects
 * the positions held by each MCID's spans, re-orders just those spans by their own lines, and
 * writes them back into the same positions, so every other span keeps its place. All sorts compare
 * through less_nan_last, so a NaN coordinate sorts last instead of breaking the sort.
 */
#include "formats/pdf/pages/text/reorder.hpp"

#include <algorithm>
#include <cmath>

namespace kivo::formats::pdf::pages::text::reorder {
namespace {

// The floor keeps the slot tolerance above zero for zero, negative or NaN heights, since NaN >
// kMinHeight is false.
constexpr float kMinHeight = 0.0001f;
constexpr float kSlotTolerance = 0.3f;

// IEEE order with NaN after every number: a strict weak order.
bool less_nan_last(float a, float b) {
  if (std::isnan(a))
    return false;
  if (std::isnan(b))
    return true;
  return a < b;
}

float height_of(const types::TextSpan& span) {
  return span.bbox.height > kMinHeight ? span.bbox.height : kMinHeight;
}

// Lines of one marked content: by top, a span whose middle lies above the lowest bottom of the
// line so far joins it (a raised or lowered letter, a tall glyph of a formula), each line by x.
void order_by_lines(std::vector<types::TextSpan>& spans) {
  const auto by_top = [](const types::TextSpan& a, const types::TextSpan& b) {
    return less_nan_last(a.bbox.y, b.bbox.y);
  };
  const auto by_x = [](const types::TextSpan& a, const types::TextSpan& b) {
    return less_nan_last(a.bbox.x, b.bbox.x);
  };
  std::stable_sort(spans.begin(), spans.end(), by_top);
  std::size_t line_start = 0;
  // front() needs a non-empty vector; the only caller passes groups of two or more spans.
  float line_bottom = spans.front().bbox.y + spans.front().bbox.height;
  // Letting idx reach size() sorts the last line in the same step as the lines before it.
  for (std::size_t idx = 1; idx <= spans.size(); ++idx) {
    if (idx < spans.size()) {
      const model::BoundingBox& box = spans[idx].bbox;
      // With MCID 1 of the test: a at top 0.3652, height 0.018 gives a bottom of 0.3832; b at
      // 0.3652 has its middle at 0.3742 and joins; c at 0.3805 has its middle at 0.3895 and starts
      // a new line, giving "ab" then "c".
      if (box.y + box.height / 2.0f <= line_bottom) {
        line_bottom = std::max(line_bottom, box.y + box.height);
        continue;
      }
      line_bottom = box.y + box.height;
    }
    std::stable_sort(spans.begin() + static_cast<std::ptrdiff_t>(line_start),
                     spans.begin() + static_cast<std::ptrdiff_t>(idx), by_x);
    line_start = idx;
  }
}

}  // namespace

void reorder_spans(std::vector<types::TextSpan>& spans) {
  if (spans.size() < 2)
    return;
  std::stable_sort(spans.begin(), spans.end(),
                   [](const types::TextSpan& a, const types::TextSpan& b) {
                     if (less_nan_last(a.bbox.y, b.bbox.y))
                       return true;
                     if (less_nan_last(b.bbox.y, a.bbox.y))
                       return false;
                     return less_nan_last(a.bbox.x, b.bbox.x);
                   });
  const auto by_x = [](const types::TextSpan& a, const types::TextSpan& b) {
    return less_nan_last(a.bbox.x, b.bbox.x);
  };
  std::size_t slot_start = 0;
  for (std::size_t idx = 1; idx <= spans.size(); ++idx) {
    // Only neighbours are compared, so a slot can drift over a chain of close tops. The negated <=
    // also cuts on a NaN difference. Example: with heights of 0.02 the limit is 0.006, so tops
    // 0.004 apart share a slot and tops 0.0062 apart do not.
    const bool cut = idx == spans.size() ||
                     !(std::fabs(spans[idx].bbox.y - spans[idx - 1].bbox.y) <=
                       kSlotTolerance * std::max(height_of(spans[idx]), height_of(spans[idx - 1])));
    if (!cut)
      continue;
    std::stable_sort(spans.begin() + static_cast<std::ptrdiff_t>(slot_start),
                     spans.begin() + static_cast<std::ptrdiff_t>(idx), by_x);
    slot_start = idx;
  }
}

void reorder_within_marked_content(std::vector<types::TextSpan>& spans) {
  std::vector<std::size_t> marked;
  for (std::size_t idx = 0; idx < spans.size(); ++idx) {
    if (spans[idx].mcid)
      marked.push_back(idx);
  }
  // The stable sort keeps each MCID's indices ascending, so group member k goes back into the k-th
  // position that MCID held.
  std::stable_sort(marked.begin(), marked.end(), [&spans](std::size_t a, std::size_t b) {
    return *spans[a].mcid < *spans[b].mcid;
  });
  std::vector<types::TextSpan> group;
  for (std::size_t begin = 0; begin < marked.size();) {
    std::size_t end = begin + 1;
    while (end < marked.size() && *spans[marked[end]].mcid == *spans[marked[begin]].mcid)
      ++end;
    // A lone span of an MCID is already in its own order.
    if (end - begin > 1) {
      group.clear();
      for (std::size_t at = begin; at < end; ++at)
        group.push_back(std::move(spans[marked[at]]));
      order_by_lines(group);
      for (std::size_t at = begin; at < end; ++at)
        spans[marked[at]] = std::move(group[at - begin]);
    }
    begin = end;
  }
}

}  // namespace kivo::formats::pdf::pages::text::reorder
