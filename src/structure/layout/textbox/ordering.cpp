/*
 * Puts a page's text boxes into reading order. order_boxes picks the strategy from
 * ordering_weight. order_by_columns cuts the page at wide gaps in the boxes' merged horizontal
 * coverage and hands each column to order_by_weighted_distance. That function sorts by (y, x),
 * then chains each next box by the lowest score from the current one. indexed_chain builds the
 * chain with pruning by vertical distance, and scanned_chain scores every remaining box for the
 * non-positive, NaN and non-finite cases.
 */
#include "structure/layout/textbox/ordering.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "model/number_text.hpp"

namespace kivo::structure::layout::textbox {
namespace {

// Ties on y fall to x; boxes equal in both keep their input order under the stable sorts that use
// this.
bool y_then_x_less(const model::BoundingBox& a, const model::BoundingBox& b) {
  if (model::float_total_less(a.y, b.y))
    return true;
  if (model::float_total_less(b.y, a.y))
    return false;
  return model::float_total_less(a.x, b.x);
}

float centre_y(const model::BoundingBox& box) {
  return box.y + box.height / 2.0f;
}

// Area of the smallest rectangle holding both boxes minus their own areas; 0 when that is negative
// or not a number.
float whitespace_between(const model::BoundingBox& a, const model::BoundingBox& b) {
  const float left = std::min(a.x, b.x);
  const float top = std::min(a.y, b.y);
  const float right = std::max(a.x + a.width, b.x + b.width);
  const float bottom = std::max(a.y + a.height, b.y + b.height);
  // Example: a at (0, 0) and b at (0, 2), both 1 x 1, span a 1 x 3 hull of area 3, leaving 3 - 1 -
  // 1 = 1. Overlapping boxes can come out negative, and NaN fails the >= test; both give 0.
  const float wasted = (right - left) * (bottom - top) - a.width * a.height - b.width * b.height;
  return wasted >= 0.0f ? wasted : 0.0f;
}

bool is_finite_box(const model::BoundingBox& box) {
  return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) &&
         std::isfinite(box.height);
}

// One link of the chain: the candidate with the smallest (score, rank) wins.
struct Best {
  float score = 0.0f;
  std::size_t rank = 0;
  bool found = false;

  // A lower score wins; on an equal score the lower rank wins, meaning the box earlier in (y, x)
  // order. The indexed and scanned chains offer boxes in different orders, and this rule breaks
  // their ties alike.
  void offer(float candidate_score, std::size_t candidate_rank) {
    if (!found || model::float_total_less(candidate_score, score) ||
        (!model::float_total_less(score, candidate_score) && candidate_rank < rank)) {
      score = candidate_score;
      rank = candidate_rank;
      found = true;
    }
  }
};

// Next live slot at or after `slot` (live slots point at themselves); `links` has a sentinel at the
// end that is always live. Full path compression keeps the walks short.
std::size_t next_live(std::vector<std::size_t>& links, std::size_t slot) {
  std::size_t root = slot;
  while (links[root] != root)
    root = links[root];
  while (links[slot] != root) {
    const std::size_t next = links[slot];
    links[slot] = root;
    slot = next;
  }
  return root;
}

// The chain over boxes already in (y, x) order, `sorted[rank]`. Each step scans outward from the
// current box's centre in centre-y order and stops in a direction once weight x vertical distance
// alone exceeds the best score found: the whitespace term is never negative, so no box further out
// can win. Needs weight > 0 and finite geometry; gives the same chain as scoring every remaining box.
std::vector<std::size_t> indexed_chain(const std::vector<const model::BoundingBox*>& sorted,
                                       float weight) {
  const std::size_t count = sorted.size();
  std::vector<float> centres(count);
  for (std::size_t rank = 0; rank < count; ++rank)
    centres[rank] = centre_y(*sorted[rank]);
  std::vector<std::size_t> by_centre(count);  // ranks in centre order
  std::iota(by_centre.begin(), by_centre.end(), std::size_t{0});
  std::stable_sort(by_centre.begin(), by_centre.end(),
                   [&](std::size_t a, std::size_t b) { return centres[a] < centres[b]; });
  std::vector<std::size_t> slot_of(count);
  for (std::size_t slot = 0; slot < count; ++slot)
    slot_of[by_centre[slot]] = slot;
  // Live-slot links going down (towards larger centres) and up (mirrored slots).
  std::vector<std::size_t> down(count + 1);
  std::vector<std::size_t> up(count + 1);
  std::iota(down.begin(), down.end(), std::size_t{0});
  std::iota(up.begin(), up.end(), std::size_t{0});
  // Removing a box points its slot at the next slot in each direction, so next_live skips it. up
  // indexes slots mirrored as count - 1 - slot, so walking it forward moves towards smaller
  // centres. Example with count 4: removing slot 1 sets down[1] = 2 and up[2] = 3.
  auto remove = [&](std::size_t rank) {
    const std::size_t slot = slot_of[rank];
    down[slot] = slot + 1;
    up[count - 1 - slot] = count - slot;
  };

  std::vector<std::size_t> chain{0};
  chain.reserve(count);
  remove(0);
  std::size_t current = 0;
  while (chain.size() < count) {
    const model::BoundingBox& from = *sorted[current];
    const float from_centre = centres[current];
    Best best;
    auto consider = [&](std::size_t rank) {
      const float vertical = std::fabs(from_centre - centres[rank]);
      const float bound = weight * vertical;
      // Scans move outward, so the vertical distance only grows; once weight x distance alone
      // passes the best score, no later box in that direction can beat it. The test is strict, so
      // a box whose bound equals the best score with zero whitespace can still win the tie on
      // rank.
      if (best.found && bound > best.score)
        return false;
      const float score = (1.0f - weight) * whitespace_between(from, *sorted[rank]) + bound;
      best.offer(score, rank);
      return true;
    };
    // start is the first slot whose centre is at least the current centre. The down scan begins
    // there and the up scan at mirrored count - start, which is slot start - 1.
    const std::size_t start = static_cast<std::size_t>(
        std::lower_bound(by_centre.begin(), by_centre.end(), from_centre,
                         [&](std::size_t rank, float value) { return centres[rank] < value; }) -
        by_centre.begin());
    for (std::size_t slot = next_live(down, start); slot < count; slot = next_live(down, slot + 1))
      if (!consider(by_centre[slot]))
        break;
    for (std::size_t mirrored = next_live(up, count - start); mirrored < count;
         mirrored = next_live(up, mirrored + 1))
      if (!consider(by_centre[count - 1 - mirrored]))
        break;
    // Every remaining box lies in one of the two scans, and the first box considered is never cut
    // off, so best is found here while boxes remain.
    current = best.rank;
    chain.push_back(current);
    remove(current);
  }
  return chain;
}

// The same chain by scoring every remaining box at every step.
std::vector<std::size_t> scanned_chain(const std::vector<const model::BoundingBox*>& sorted,
                                       float weight) {
  // The caller passes at least two boxes, so size - 1 does not wrap; rank 0 starts the chain.
  std::vector<std::size_t> remaining(sorted.size() - 1);
  std::iota(remaining.begin(), remaining.end(), std::size_t{1});
  std::vector<std::size_t> chain{0};
  std::size_t current = 0;
  while (!remaining.empty()) {
    const model::BoundingBox& from = *sorted[current];
    Best best;
    std::size_t best_slot = 0;
    for (std::size_t slot = 0; slot < remaining.size(); ++slot) {
      const model::BoundingBox& to = *sorted[remaining[slot]];
      const float score = (1.0f - weight) * whitespace_between(from, to) +
                          weight * std::fabs(centre_y(from) - centre_y(to));
      // best_slot tracks where the rank held by best sits in remaining, updated only when an offer
      // replaced it, so the erase removes the chosen box.
      const bool was_found = best.found;
      const std::size_t held = best.rank;
      best.offer(score, remaining[slot]);
      if (!was_found || best.rank != held)
        best_slot = slot;
    }
    current = best.rank;
    chain.push_back(current);
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(best_slot));
  }
  return chain;
}

// Moves each listed box out; the source vector is left holding moved-from entries.
std::vector<TextBox> take_in_order(std::vector<TextBox>& boxes,
                                   std::span<const std::size_t> order) {
  std::vector<TextBox> out;
  out.reserve(order.size());
  for (std::size_t idx : order)
    out.push_back(std::move(boxes[idx]));
  return out;
}

}  // namespace

std::vector<std::size_t> order_by_weighted_distance(std::span<const std::size_t> indices,
                                                    std::span<const TextBox> boxes, float weight) {
  std::vector<std::size_t> sorted(indices.begin(), indices.end());
  if (sorted.size() < 2)
    return sorted;
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
    return y_then_x_less(boxes[a].bbox, boxes[b].bbox);
  });
  if (std::fabs(weight - 1.0f) < std::numeric_limits<float>::epsilon())
    return sorted;
  std::vector<const model::BoundingBox*> sorted_boxes;
  sorted_boxes.reserve(sorted.size());
  bool all_finite = true;
  for (std::size_t idx : sorted) {
    sorted_boxes.push_back(&boxes[idx].bbox);
    all_finite = all_finite && is_finite_box(boxes[idx].bbox);
  }
  // Pruning needs a positive weight so that weight x distance bounds the score, and finite
  // geometry so centres sort and subtract normally. Weight 0, NaN and any box with a non-finite
  // coordinate take the full scan.
  const std::vector<std::size_t> chain = weight > 0.0f && std::isfinite(weight) && all_finite
                                             ? indexed_chain(sorted_boxes, weight)
                                             : scanned_chain(sorted_boxes, weight);
  std::vector<std::size_t> out;
  out.reserve(chain.size());
  for (std::size_t rank : chain)
    out.push_back(sorted[rank]);
  return out;
}

std::vector<TextBox> order_by_columns(std::vector<TextBox> boxes, const LayoutSettings& settings) {
  if (boxes.size() < 2)
    return boxes;
  float left = boxes.front().bbox.x;
  float right = boxes.front().bbox.x + boxes.front().bbox.width;
  for (const TextBox& box : boxes) {
    left = std::min(left, box.bbox.x);
    right = std::max(right, box.bbox.x + box.bbox.width);
  }
  const float extent = right - left;
  const float weight = std::clamp(settings.ordering_weight.value_or(0.5f), 0.0f, 1.0f);

  std::vector<float> separators;
  // A zero, negative or NaN extent leaves no separators, so every box falls in one column.
  if (extent > 0.0f) {
    const float min_gap = settings.column_gap_fraction * extent;
    const float tolerance = 0.1f * min_gap;
    std::vector<std::pair<float, float>> intervals;
    intervals.reserve(boxes.size());
    for (const TextBox& box : boxes)
      intervals.emplace_back(box.bbox.x, box.bbox.x + box.bbox.width);
    std::stable_sort(intervals.begin(), intervals.end(), [](const auto& a, const auto& b) {
      return model::float_total_less(a.first, b.first);
    });
    std::vector<std::pair<float, float>> merged;
    for (const auto& interval : intervals) {
      // An interval starting within tolerance of the run's right end joins the run, whose end
      // keeps the larger right edge, so a narrow box inside a wide one never shortens it.
      if (!merged.empty() && interval.first <= merged.back().second + tolerance) {
        merged.back().second = std::max(merged.back().second, interval.second);
      } else {
        merged.push_back(interval);
      }
    }
    for (std::size_t idx = 1; idx < merged.size(); ++idx) {
      const float gap = merged[idx].first - merged[idx - 1].second;
      // Example: boxes covering 0.1 to 0.4 and 0.6 to 0.9 give extent 0.8. With
      // column_gap_fraction 0.05, min_gap is 0.04, so the 0.2 gap qualifies and the separator sits
      // at 0.5.
      if (gap >= min_gap)
        separators.push_back(merged[idx - 1].second + gap / 2.0f);
    }
  }

  // Separators ascend because merged runs are sorted and disjoint, as upper_bound needs; n
  // separators give n + 1 columns.
  std::vector<std::vector<std::size_t>> columns(separators.size() + 1);
  for (std::size_t box_idx = 0; box_idx < boxes.size(); ++box_idx) {
    const float centre = boxes[box_idx].bbox.x + boxes[box_idx].bbox.width / 2.0f;
    // First separator strictly right of the centre; none (or a NaN centre) gives the last column.
    const auto column = std::upper_bound(separators.begin(), separators.end(), centre);
    columns[static_cast<std::size_t>(column - separators.begin())].push_back(box_idx);
  }
  std::vector<std::size_t> order;
  order.reserve(boxes.size());
  for (const std::vector<std::size_t>& column : columns) {
    const std::vector<std::size_t> ordered = order_by_weighted_distance(column, boxes, weight);
    order.insert(order.end(), ordered.begin(), ordered.end());
  }
  return take_in_order(boxes, order);
}

std::vector<TextBox> order_boxes(std::vector<TextBox> boxes, const LayoutSettings& settings) {
  if (boxes.size() < 2)
    return boxes;
  if (!settings.ordering_weight) {
    std::stable_sort(boxes.begin(), boxes.end(), [](const TextBox& a, const TextBox& b) {
      return y_then_x_less(a.bbox, b.bbox);
    });
    return boxes;
  }
  // A negative or NaN weight fails this test and falls through to one page-wide chain with weight
  // 0, with no column cutting.
  if (*settings.ordering_weight >= 0.0f)
    return order_by_columns(std::move(boxes), settings);
  std::vector<std::size_t> all(boxes.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  const std::vector<std::size_t> order = order_by_weighted_distance(all, boxes, 0.0f);
  return take_in_order(boxes, order);
}

}  // namespace kivo::structure::layout::textbox
