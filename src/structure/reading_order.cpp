#include "structure/reading_order.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

namespace kivo::structure {
namespace {

// Position keys compare as IEEE numbers (-0 equals +0, no tolerance), except that NaN sorts after every
// number so that the comparison stays a strict weak order (an "incomparable = equal" rule would not be
// transitive and is undefined behaviour for std::stable_sort).
bool key_less(float a, float b) {
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  if (a_nan || b_nan)
    return !a_nan && b_nan;
  return a < b;
}

bool key_greater(float a, float b) {
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  if (a_nan || b_nan)
    return !a_nan && b_nan;
  return a > b;
}

// Top to bottom, then left to right (right to left with rtl).
bool position_less(const model::BoundingBox& a, const model::BoundingBox& b, bool rtl) {
  if (key_less(a.y, b.y))
    return true;
  if (key_less(b.y, a.y))
    return false;
  return rtl ? key_greater(a.x, b.x) : key_less(a.x, b.x);
}

// Stable sort of positions into `primitives` by position order. Sorting positions instead of the
// primitives moves each primitive once (in apply_order) instead of O(n log n) times.
void sort_positions(std::vector<std::size_t>& positions,
                    const std::vector<model::Primitive>& primitives, bool rtl) {
  std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
    return position_less(primitives[a].bbox, primitives[b].bbox, rtl);
  });
}

// Rearranges `primitives` so that the k-th element is the one formerly at order[k] (a permutation).
void apply_order(std::vector<model::Primitive>& primitives, const std::vector<std::size_t>& order) {
  std::vector<model::Primitive> reordered;
  reordered.reserve(primitives.size());
  for (std::size_t position : order)
    reordered.push_back(std::move(primitives[position]));
  primitives = std::move(reordered);
}

std::vector<std::size_t> identity_order(std::size_t count) {
  std::vector<std::size_t> order(count);
  for (std::size_t idx = 0; idx < count; ++idx)
    order[idx] = idx;
  return order;
}

void sort_by_position(std::vector<model::Primitive>& primitives, bool rtl) {
  if (primitives.size() < 2)
    return;
  std::vector<std::size_t> order = identity_order(primitives.size());
  sort_positions(order, primitives, rtl);
  apply_order(primitives, order);
}

const Column kWholePage{0.0f, 1.0f};

// Horizontal overlap of [start, end] with a column; a NaN bound of the extent yields to the column's,
// a NaN or negative overlap is 0.
float overlap_with(float start, float end, const Column& column) {
  const float overlap = std::fmin(end, column.end) - std::fmax(start, column.start);
  return overlap > 0.0f ? overlap : 0.0f;
}

// Index of the column the extent overlaps most (leftmost on ties), or nothing when it overlaps none.
std::optional<std::size_t> best_column(const model::BoundingBox& box,
                                       const std::vector<Column>& columns) {
  std::optional<std::size_t> best;
  float best_overlap = 0.0f;
  for (std::size_t column_idx = 0; column_idx < columns.size(); ++column_idx) {
    const float overlap = overlap_with(box.x, box.x + box.width, columns[column_idx]);
    if (overlap > best_overlap) {
      best_overlap = overlap;
      best = column_idx;
    }
  }
  return best;
}

std::vector<Column> merge_extents(std::vector<Column> extents, float gap) {
  std::stable_sort(extents.begin(), extents.end(),
                   [](const Column& a, const Column& b) { return key_less(a.start, b.start); });
  std::vector<Column> merged;
  for (const Column& extent : extents) {
    if (!merged.empty() && extent.start <= merged.back().end + gap) {
      merged.back().end = std::fmax(merged.back().end, extent.end);
    } else {
      merged.push_back(extent);
    }
  }
  return merged;
}

std::vector<Column> close_small_gaps(const std::vector<Column>& intervals, float gap) {
  std::vector<Column> finished;
  Column current = intervals.front();
  for (std::size_t idx = 1; idx < intervals.size(); ++idx) {
    const Column& next = intervals[idx];
    const float difference = next.start - current.end;
    if (difference < gap || std::isnan(difference)) {
      current.end = std::fmax(current.end, next.end);
    } else {
      finished.push_back(current);
      current = next;
    }
  }
  finished.push_back(current);
  return finished;
}

}  // namespace

void TaggedOrderResolver::reorder(std::vector<model::Primitive>& /*primitives*/) const {}

void SimpleResolver::reorder(std::vector<model::Primitive>& primitives) const {
  sort_by_position(primitives, rtl_);
}

std::vector<Column> ColumnAwareResolver::detect_columns(
    std::span<const model::Primitive> primitives, float min_column_gap) {
  std::vector<Column> extents;
  for (const model::Primitive& primitive : primitives) {
    if (primitive.kind.is<model::primitive_kind::Text>()) {
      extents.push_back(Column{primitive.bbox.x, primitive.bbox.x + primitive.bbox.width});
    }
  }
  if (extents.empty())
    return {kWholePage};
  const std::vector<Column> merged = merge_extents(std::move(extents), min_column_gap);
  if (merged.size() < 2)
    return {kWholePage};
  std::vector<Column> columns;
  for (const Column& interval : close_small_gaps(merged, min_column_gap)) {
    if (interval.end - interval.start >= 0.05f)
      columns.push_back(interval);
  }
  if (columns.size() < 2)
    return {kWholePage};
  return columns;
}

void ColumnAwareResolver::reorder(std::vector<model::Primitive>& primitives) const {
  if (primitives.size() < 2)
    return;
  const std::vector<Column> columns = detect_columns(primitives, min_column_gap_);
  if (columns.size() < 2) {
    sort_by_position(primitives, rtl_);
    return;
  }
  std::vector<std::vector<std::size_t>> by_column(columns.size());
  std::vector<std::size_t> leftover;
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    const std::optional<std::size_t> column_idx = best_column(primitives[idx].bbox, columns);
    (column_idx ? by_column[*column_idx] : leftover).push_back(idx);
  }
  if (rtl_)
    std::reverse(by_column.begin(), by_column.end());
  std::vector<std::size_t> order;
  order.reserve(primitives.size());
  for (std::vector<std::size_t>& column : by_column) {
    sort_positions(column, primitives, rtl_);
    order.insert(order.end(), column.begin(), column.end());
  }
  sort_positions(leftover, primitives, false);
  order.insert(order.end(), leftover.begin(), leftover.end());
  apply_order(primitives, order);
}

std::unique_ptr<ReadingOrderResolver> select_resolver(std::span<const model::Primitive> primitives,
                                                      float hint_coverage_threshold,
                                                      float min_column_gap) {
  if (primitives.empty())
    return std::make_unique<TaggedOrderResolver>();
  std::size_t hinted = 0;
  std::size_t ltr = 0;
  std::size_t rtl = 0;
  for (const model::Primitive& primitive : primitives) {
    if (!primitive.hints.empty())
      ++hinted;
    if (const auto* text = primitive.kind.get_if<model::primitive_kind::Text>()) {
      if (text->direction == model::TextDirection::Ltr)
        ++ltr;
      if (text->direction == model::TextDirection::Rtl)
        ++rtl;
    }
  }
  const float coverage = static_cast<float>(hinted) / static_cast<float>(primitives.size());
  if (hint_coverage_threshold <= coverage)
    return std::make_unique<TaggedOrderResolver>();
  const bool right_to_left = rtl > ltr;
  if (ColumnAwareResolver::detect_columns(primitives, min_column_gap).size() < 2) {
    return std::make_unique<SimpleResolver>(right_to_left);
  }
  return std::make_unique<ColumnAwareResolver>(min_column_gap, right_to_left);
}

}  // namespace kivo::structure
