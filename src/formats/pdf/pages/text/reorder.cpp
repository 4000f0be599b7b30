#include "formats/pdf/pages/text/reorder.hpp"

#include <algorithm>
#include <cmath>

namespace kivo::formats::pdf::pages::text::reorder {
namespace {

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
  std::stable_sort(marked.begin(), marked.end(), [&spans](std::size_t a, std::size_t b) {
    return *spans[a].mcid < *spans[b].mcid;
  });
  std::vector<types::TextSpan> group;
  for (std::size_t begin = 0; begin < marked.size();) {
    std::size_t end = begin + 1;
    while (end < marked.size() && *spans[marked[end]].mcid == *spans[marked[begin]].mcid)
      ++end;
    if (end - begin > 1) {
      group.clear();
      for (std::size_t at = begin; at < end; ++at)
        group.push_back(std::move(spans[marked[at]]));
      reorder_spans(group);
      for (std::size_t at = begin; at < end; ++at)
        spans[marked[at]] = std::move(group[at - begin]);
    }
    begin = end;
  }
}

}  // namespace kivo::formats::pdf::pages::text::reorder
