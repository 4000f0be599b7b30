/*
 * Removes from a page's drawings those that repeat an artifact path candidate of the same shape,
 * within a tolerance. match_artifact_paths pairs each drawing with at most one candidate and
 * compacts the vector in place. It adds to caller-owned state: candidate marks in `used`, a total
 * in `removed`, and per-label counts. filter_artifact_paths runs it with fresh state for one page
 * and turns the counts into at most one FilteredArtifact warning.
 */
#include "formats/pdf/paths/classify.hpp"

#include <cmath>

#include "model/str_cat.hpp"

namespace kivo::formats::pdf::paths::classify {
namespace {

using decode::paths::LineItem;
using decode::paths::RectItem;

// Inclusive bound in coordinate units: a width of 100.9 against 100 differs by 0.9 and matches,
// while 101.1 differs by 1.1 and does not.
constexpr float kTolerance = 1.0f;

bool near(float a, float b) {
  return std::fabs(a - b) <= kTolerance;  // false for NaN
}

// Lines pair only with lines and rectangles only with rectangles; any other pairing of variants
// falls through to false.
bool matches(const PdfPathItem& drawing, const PdfPathItem& candidate) {
  const auto* line = std::get_if<LineItem>(&drawing);
  const auto* other_line = std::get_if<LineItem>(&candidate);
  if (line != nullptr && other_line != nullptr) {
    // Comparing each line's smaller and larger x and y makes direction irrelevant:
    // (100,50)-(10,50) and (10,50)-(100,50) both give x 10..100 and y 50..50. It also means
    // (10,10)-(100,100) matches (10,100)-(100,10), whose extents are the same.
    return near(std::fmin(line->x0, line->x1), std::fmin(other_line->x0, other_line->x1)) &&
           near(std::fmax(line->x0, line->x1), std::fmax(other_line->x0, other_line->x1)) &&
           near(std::fmin(line->y0, line->y1), std::fmin(other_line->y0, other_line->y1)) &&
           near(std::fmax(line->y0, line->y1), std::fmax(other_line->y0, other_line->y1));
  }
  const auto* rect = std::get_if<RectItem>(&drawing);
  const auto* other_rect = std::get_if<RectItem>(&candidate);
  if (rect != nullptr && other_rect != nullptr) {
    // Fields are compared as stored, with no normalising of the origin or the sign of width or
    // height.
    return near(rect->x, other_rect->x) && near(rect->y, other_rect->y) &&
           near(rect->width, other_rect->width) && near(rect->height, other_rect->height);
  }
  return false;
}

}  // namespace

// `used`, `removed` and `kind_counts` are added to, never reset, so marks and counts from an
// earlier call on the same objects carry over. Example: three equal drawings and two equal
// candidates remove the first two drawings and keep the third.
std::vector<PdfPathItem> match_artifact_paths(std::vector<PdfPathItem> drawings,
                                              std::span<const ArtifactPathCandidate> candidates,
                                              std::vector<bool>& used, std::size_t& removed,
                                              std::map<std::string, std::uint64_t>& kind_counts) {
  // An empty candidate list leaves `used`, `removed` and the counts untouched.
  if (candidates.empty())
    return drawings;
  // resize only appends false entries, so candidates marked by an earlier call stay used.
  used.resize(candidates.size(), false);
  std::size_t kept = 0;
  for (std::size_t idx = 0; idx < drawings.size(); ++idx) {
    bool dropped = false;
    // Greedy matching: each drawing takes the first unused matching candidate in candidate order.
    for (std::size_t cand = 0; cand < candidates.size(); ++cand) {
      if (used[cand] || !matches(drawings[idx], candidates[cand].item))
        continue;
      // Marking the candidate stops one candidate from removing several duplicate drawings.
      used[cand] = true;
      ++removed;
      // operator[] creates the label's entry at zero on first use.
      ++kind_counts[std::string(marked_content::artifact_label(candidates[cand].kind))];
      dropped = true;
      break;
    }
    if (!dropped) {
      // kept never exceeds idx, so the move target is a slot already handled; order is kept.
      if (kept != idx)
        drawings[kept] = std::move(drawings[idx]);
      ++kept;
    }
  }
  // Drops the moved-from tail left behind by the compaction.
  drawings.resize(kept);
  return drawings;
}

std::vector<PdfPathItem> filter_artifact_paths(
    std::vector<PdfPathItem> items,
    const std::optional<std::vector<ArtifactPathCandidate>>& candidates, std::uint32_t page,
    std::vector<kivo::model::Warning>& warnings) {
  // A missing list and an empty list both return the items with no warning.
  if (!candidates || candidates->empty())
    return items;
  std::vector<bool> used;
  std::size_t removed = 0;
  // Fresh state per call, so each page's warning counts only that page's removals.
  std::map<std::string, std::uint64_t> counts;
  items = match_artifact_paths(std::move(items), *candidates, used, removed, counts);
  if (removed > 0) {
    std::string list;
    // std::map iterates labels in sorted order, e.g. "1 background, 2 pagination/header".
    for (const auto& [label, count] : counts)
      list += (list.empty() ? "" : ", ") + std::to_string(count) + " " + label;
    warnings.push_back(kivo::model::Warning{
        kivo::model::str_cat("Filtered ", std::to_string(removed),
                             " PDF vector artifact(s) on this page (", list, ")"),
        page, kivo::model::WarningKind::FilteredArtifact});
  }
  return items;
}

}  // namespace kivo::formats::pdf::paths::classify
