/*
 * Counts and checks the head rows over a stream table's records, each matching text anchors to row
 * tops through `row_of`. `leading_word_rows` counts leading rows that hold only words,
 * `heads_columns` counts the grid columns those rows fill, and `set_as_one` tells whether several
 * head rows overlap as one line. All take rows as ascending tops and the same tolerance `rt`, and
 * share no state.
 */
#include "structure/detectors/table/head_lines.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "structure/detectors/table/wrapped.hpp"

namespace kivo::structure::detectors::table::head_lines {
namespace {

constexpr std::size_t kMaxHeadLines = 3;

// Index of the row of `rows` (ascending) within `rt` of `top`, or rows.size().
std::size_t row_of(std::span<const float> rows, float top, float rt) {
  // The first row within `rt` wins, so when two tops lie that close to a text the upper row takes
  // it.
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (std::fabs(rows[row] - top) <= rt)
      return row;
  }
  return rows.size();
}

}  // namespace

std::size_t leading_word_rows(std::span<const float> group,
                              std::span<const stream::TextAnchor> anchors,
                              std::span<const model::Primitive> primitives, float rt,
                              std::size_t min_body) {
  if (group.size() < min_body + 1)
    return 0;
  // At most three rows, and never reaching the last `min_body`: with five rows and `min_body` 3,
  // the lead is the first two rows.
  const std::span<const float> lead = group.first(std::min(kMaxHeadLines, group.size() - min_body));
  // Per leading row: whether it holds a text, and whether each of its texts is words.
  std::vector<bool> seen(lead.size(), false);
  std::vector<bool> words(lead.size(), true);
  for (const stream::TextAnchor& anchor : anchors) {
    const std::size_t row = row_of(lead, anchor.y, rt);
    if (row == lead.size())
      continue;
    seen[row] = true;
    const bool word = anchor.primitive_index < primitives.size() &&
                      wrapped::holds_letter(primitives[anchor.primitive_index]) &&
                      !wrapped::holds_digit(primitives[anchor.primitive_index]);
    words[row] = words[row] && word;
  }
  std::size_t count = 0;
  // The run stops at the first lead row holding no text, or a text with a digit or without a
  // letter (an index past `primitives` counts as such), so word rows after it never count.
  while (count < lead.size() && seen[count] && words[count])
    ++count;
  return count;
}

std::size_t heads_columns(std::span<const float> heads,
                          std::span<const stream::TextAnchor> anchors, std::span<const float> xs,
                          float rt) {
  std::vector<bool> filled(xs.size(), false);
  for (const stream::TextAnchor& anchor : anchors) {
    if (row_of(heads, anchor.y, rt) == heads.size())
      continue;
    const float centre = anchor.x + anchor.width / 2.0f;
    // The column is the one whose left edge is the last at or before the centre: with xs {0, 1,
    // 2}, centre 1.5 finds 2 and marks column 1; centres before the first edge or at or past the
    // last mark none.
    const auto after = std::upper_bound(xs.begin(), xs.end(), centre);
    if (after != xs.begin() && after != xs.end())
      filled[static_cast<std::size_t>(after - xs.begin()) - 1] = true;
  }
  return static_cast<std::size_t>(std::count(filled.begin(), filled.end(), true));
}

bool set_as_one(std::span<const float> heads, std::span<const stream::TextAnchor> anchors,
                float rt) {
  if (heads.size() < 2)
    return false;
  // Per row, the top of its highest text and the bottom of its lowest.
  std::vector<float> tops(heads.size(), INFINITY);
  std::vector<float> bottoms(heads.size(), -INFINITY);
  for (const stream::TextAnchor& anchor : anchors) {
    const std::size_t row = row_of(heads, anchor.y, rt);
    if (row == heads.size())
      continue;
    tops[row] = std::fmin(tops[row], anchor.y);
    bottoms[row] = std::fmax(bottoms[row], anchor.y + anchor.height);
  }
  for (std::size_t row = 0; row + 1 < heads.size(); ++row) {
    // A textless row keeps its infinite top and minus-infinite bottom, so the test fails; texts
    // that only touch fail too.
    if (!(tops[row + 1] < bottoms[row]))
      return false;
  }
  return true;
}

}  // namespace kivo::structure::detectors::table::head_lines
