/*
 * Keeps a bounded list of table head layouts, oldest first, and looks them up by head texts and
 * left edges. add drops any stored layout whose heads match the new one, evicts the oldest when
 * the list is full, and then appends. find scans from the newest end, so the most recent match
 * wins. Both rest on same_heads.
 */
#include "structure/detectors/table_layouts.hpp"

#include <cmath>
#include <iterator>
#include <utility>

namespace kivo::structure::detectors {
namespace {

// Fails unless there are at least two heads and all four lengths agree; then each text must match
// exactly. The negated `<=` makes a NaN edge fail the match.
bool same_heads(const TableLayout& layout, std::span<const std::string_view> heads,
                std::span<const float> lefts, float tolerance) {
  if (heads.size() < 2 || heads.size() != lefts.size() || heads.size() != layout.heads.size() ||
      layout.head_lefts.size() != layout.heads.size()) {
    return false;
  }
  for (std::size_t idx = 0; idx < heads.size(); ++idx) {
    if (heads[idx] != layout.heads[idx] ||
        !(std::fabs(lefts[idx] - layout.head_lefts[idx]) <= tolerance)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void TableLayouts::add(TableLayout layout, float tolerance) {
  std::vector<std::string_view> heads(layout.heads.begin(), layout.heads.end());
  std::erase_if(layouts_, [&](const TableLayout& known) {
    return same_heads(known, heads, layout.head_lefts, tolerance);
  });
  // Checked after duplicates are erased, so the size never passes kMaxLayouts.
  if (layouts_.size() >= kMaxLayouts)
    layouts_.erase(layouts_.begin());
  layouts_.push_back(std::move(layout));
}

const TableLayout* TableLayouts::find(std::span<const std::string_view> heads,
                                      std::span<const float> lefts, float tolerance) const {
  for (auto known = layouts_.rbegin(); known != layouts_.rend(); ++known) {
    if (same_heads(*known, heads, lefts, tolerance))
      return &*known;
  }
  return nullptr;
}

}  // namespace kivo::structure::detectors
