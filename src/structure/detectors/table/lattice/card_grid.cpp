#include "structure/detectors/table/lattice/card_grid.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

namespace kivo::structure::detectors::table::lattice {
namespace {

// Boxes of one size agree on width and height within this (page fractions).
constexpr float kSizeTolerance = 0.002f;
// A box is counted only when it is at least this wide and tall (page fractions).
constexpr float kMinBoxSide = 0.03f;

// The distinct values of `values` (ascending), those within `tolerance` of the first of a run
// taken as one.
std::vector<float> distinct(std::vector<float> values, float tolerance) {
  std::sort(values.begin(), values.end());
  std::vector<float> out;
  for (const float value : values) {
    if (out.empty() || value - out.back() > tolerance)
      out.push_back(value);
  }
  return out;
}

// The index of `value` in `levels` (within `tolerance`), or levels.size().
std::size_t level_of(std::span<const float> levels, float value, float tolerance) {
  const auto found = std::lower_bound(levels.begin(), levels.end(), value - tolerance);
  if (found == levels.end() || std::fabs(*found - value) > tolerance)
    return levels.size();
  return static_cast<std::size_t>(found - levels.begin());
}

// The grid the boxes form, or nothing when they leave a slot empty, fill one twice, overlap or
// stand further apart than `gutter`.
std::optional<CardGrid> grid_of(std::span<const model::BoundingBox> boxes, float gutter) {
  std::vector<float> lefts;
  std::vector<float> tops;
  for (const model::BoundingBox& box : boxes) {
    lefts.push_back(box.x);
    tops.push_back(box.y);
  }
  const std::vector<float> cols = distinct(std::move(lefts), kSizeTolerance);
  const std::vector<float> rows = distinct(std::move(tops), kSizeTolerance);
  if (cols.size() < 2 || rows.size() < 2 || cols.size() * rows.size() != boxes.size())
    return std::nullopt;
  std::vector<bool> taken(boxes.size(), false);
  for (const model::BoundingBox& box : boxes) {
    const std::size_t col = level_of(cols, box.x, kSizeTolerance);
    const std::size_t row = level_of(rows, box.y, kSizeTolerance);
    if (col == cols.size() || row == rows.size() || taken[row * cols.size() + col])
      return std::nullopt;
    taken[row * cols.size() + col] = true;
  }
  const float width = boxes.front().width;
  const float height = boxes.front().height;
  bool apart = false;
  const auto gutters_fit = [&apart, gutter](std::span<const float> starts, float extent) {
    for (std::size_t idx = 1; idx < starts.size(); ++idx) {
      const float gap = starts[idx] - (starts[idx - 1] + extent);
      if (gap < -kSizeTolerance || gap > gutter)
        return false;
      apart = apart || gap > kSizeTolerance;
    }
    return true;
  };
  if (!gutters_fit(cols, width) || !gutters_fit(rows, height) || !apart)
    return std::nullopt;
  CardGrid grid{cols, rows};
  grid.xs.push_back(cols.back() + width);
  grid.ys.push_back(rows.back() + height);
  return grid;
}

}  // namespace

std::optional<CardGrid> card_grid(std::span<const model::Primitive> primitives, float gutter) {
  // Stroked boxes keyed by their size in steps of the size tolerance.
  std::map<std::pair<long, long>, std::vector<model::BoundingBox>> by_size;
  for (const model::Primitive& primitive : primitives) {
    const auto* rectangle = primitive.kind.get_if<model::PrimitiveKind::Rectangle>();
    const model::BoundingBox& box = primitive.bbox;
    if (rectangle == nullptr || !rectangle->stroke || box.width < kMinBoxSide ||
        box.height < kMinBoxSide)
      continue;
    by_size[{std::lround(box.width / kSizeTolerance), std::lround(box.height / kSizeTolerance)}]
        .push_back(box);
  }
  std::optional<CardGrid> best;
  float best_area = 0.0f;
  for (const auto& [size, boxes] : by_size) {
    if (boxes.size() < 4)
      continue;
    const float area = boxes.front().width * boxes.front().height;
    if (area <= best_area)
      continue;
    if (std::optional<CardGrid> grid = grid_of(boxes, gutter)) {
      best = std::move(grid);
      best_area = area;
    }
  }
  return best;
}

}  // namespace kivo::structure::detectors::table::lattice
