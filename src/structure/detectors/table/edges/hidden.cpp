#include "structure/detectors/table/edges/hidden.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "model/number_text.hpp"
#include "structure/detectors/table/buckets.hpp"
#include "structure/detectors/table/work_budget.hpp"

namespace kivo::structure::detectors::table::edges {
namespace {

// Side of the square buckets (page fractions) the fills are filed under.
constexpr float kBucketSide = 1.0f / 16.0f;
// Bucket entries filed and fills compared on one page at most: beyond it no side is hidden.
constexpr std::size_t kStepBudget = 2'000'000;

struct Fill {
  model::BoundingBox box;
  model::Color color;
  std::size_t primitive_index = 0;
};

std::int64_t bucket_of(float value) {
  return bucket_coordinate(std::clamp(value, 0.0f, 1.0f), kBucketSide);
}

using Buckets = std::unordered_map<BucketKey, std::vector<std::size_t>, BucketHash>;

// One side's outer strip, probed along a line `reach / 2` outside it: `across` is the probe's
// constant coordinate, `from`..`to` the side's extent, `horizontal` whether the side runs along x.
struct Probe {
  float across = 0.0f;
  float from = 0.0f;
  float to = 0.0f;
  bool horizontal = true;
};

// True when fills of `fill`'s colour other than itself cover the probe line from end to end
// (within `reach`). False when the budget runs out.
bool covered(const Probe& probe, std::size_t self, std::span<const Fill> fills,
             const Buckets& buckets, float reach, WorkBudget& budget) {
  std::vector<std::pair<float, float>> spans;
  const std::int64_t q_across = bucket_of(probe.across);
  for (std::int64_t q = bucket_of(probe.from); q <= bucket_of(probe.to); ++q) {
    const auto found = buckets.find(probe.horizontal ? BucketKey{q, q_across}
                                                     : BucketKey{q_across, q});
    if (found == buckets.end())
      continue;
    if (!budget.spend(found->second.size()))
      return false;
    for (const std::size_t other : found->second) {
      const Fill& candidate = fills[other];
      if (other == self || !(candidate.color == fills[self].color))
        continue;
      const model::BoundingBox& box = candidate.box;
      const float low = probe.horizontal ? box.y : box.x;
      const float high = probe.horizontal ? box.y + box.height : box.x + box.width;
      if (!(low <= probe.across && probe.across <= high))
        continue;
      const float start = probe.horizontal ? box.x : box.y;
      const float end = probe.horizontal ? box.x + box.width : box.y + box.height;
      spans.emplace_back(start, end);
    }
  }
  std::sort(spans.begin(), spans.end());
  float reached = probe.from + reach;
  for (const auto& [start, end] : spans) {
    if (start > reached)
      return false;
    reached = std::fmax(reached, end);
  }
  return reached >= probe.to - reach;
}

// Lines of one orientation, ascending by position.
std::vector<Edge> lines_of(std::span<const Edge> lines, EdgeOrientation orientation) {
  std::vector<Edge> out;
  for (const Edge& line : lines) {
    if (line.orientation == orientation)
      out.push_back(line);
  }
  std::sort(out.begin(), out.end(), [](const Edge& a, const Edge& b) {
    return model::float_total_less(a.position, b.position);
  });
  return out;
}

// True when one of `lines` (ascending) stands at a position from `low` to `high` and runs from
// `from` to `to` (within `slack`).
bool line_between(std::span<const Edge> lines, float low, float high, float from, float to,
                  float slack, WorkBudget& budget) {
  auto it = std::lower_bound(lines.begin(), lines.end(), low, [](const Edge& line, float value) {
    return model::float_total_less(line.position, value);
  });
  for (; it != lines.end() && it->position <= high; ++it) {
    if (!budget.spend())
      return false;
    if (it->start <= from + slack && it->end >= to - slack)
      return true;
  }
  return false;
}

// True when one of `lines` (ascending) stands within `reach` of `position` and runs along at least
// half of the stretch from `from` to `to`: a line drawn on the boundary (a white gutter laid over
// two fills of one colour) shows it.
bool line_along(std::span<const Edge> lines, float position, float from, float to, float reach,
                WorkBudget& budget) {
  auto it = std::lower_bound(lines.begin(), lines.end(), position - reach,
                             [](const Edge& line, float value) {
                               return model::float_total_less(line.position, value);
                             });
  for (; it != lines.end() && it->position <= position + reach; ++it) {
    if (!budget.spend())
      return false;
    if (2.0f * (std::fmin(it->end, to) - std::fmax(it->start, from)) >= to - from)
      return true;
  }
  return false;
}

// The sides of `box` that lines of a cell enclose standing clear of it: its left and right sides
// when vertical lines stand beside both, its top and bottom when horizontal ones stand over and
// under it.
std::uint8_t inset_sides(const model::BoundingBox& box, std::span<const Edge> vertical,
                         std::span<const Edge> horizontal, const HiddenReach& reach,
                         WorkBudget& budget) {
  const float right = box.x + box.width;
  const float bottom = box.y + box.height;
  std::uint8_t sides = 0;
  if (line_between(vertical, box.x - reach.inset, box.x - reach.clear, box.y, bottom, reach.clear,
                   budget) &&
      line_between(vertical, right + reach.clear, right + reach.inset, box.y, bottom, reach.clear,
                   budget)) {
    sides |= kLeftSide | kRightSide;
  }
  if (line_between(horizontal, box.y - reach.inset, box.y - reach.clear, box.x, right,
                   reach.clear, budget) &&
      line_between(horizontal, bottom + reach.clear, bottom + reach.inset, box.x, right,
                   reach.clear, budget)) {
    sides |= kTopSide | kBottomSide;
  }
  return sides;
}

}  // namespace

bool unstroked_fill(const model::PrimitiveKind::Rectangle& rectangle) {
  return rectangle.fill.has_value() &&
         (!rectangle.stroke.has_value() || !(rectangle.stroke_width.value_or(0.0f) > 0.0f));
}

std::vector<std::uint8_t> hidden_sides(std::span<const model::Primitive> primitives,
                                       std::span<const Edge> lines, const HiddenReach& reach) {
  std::vector<std::uint8_t> hidden(primitives.size(), 0);
  std::vector<Fill> fills;
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    const auto* rectangle = primitives[idx].kind.get_if<model::PrimitiveKind::Rectangle>();
    if (rectangle != nullptr && unstroked_fill(*rectangle))
      fills.push_back({primitives[idx].bbox, *rectangle->fill, idx});
  }
  if (fills.empty())
    return hidden;
  WorkBudget budget(kStepBudget);
  const std::vector<Edge> vertical = lines_of(lines, EdgeOrientation::Vertical);
  const std::vector<Edge> horizontal = lines_of(lines, EdgeOrientation::Horizontal);
  for (const Fill& fill : fills) {
    hidden[fill.primitive_index] |= inset_sides(fill.box, vertical, horizontal, reach, budget);
    if (budget.exhausted())
      return hidden;
  }
  Buckets buckets;
  for (std::size_t idx = 0; idx < fills.size(); ++idx) {
    const model::BoundingBox& box = fills[idx].box;
    const std::int64_t x0 = bucket_of(box.x);
    const std::int64_t x1 = bucket_of(box.x + box.width);
    const std::int64_t y0 = bucket_of(box.y);
    const std::int64_t y1 = bucket_of(box.y + box.height);
    if (!budget.spend(static_cast<std::size_t>((x1 - x0 + 1) * (y1 - y0 + 1))))
      return hidden;
    for (std::int64_t qx = x0; qx <= x1; ++qx) {
      for (std::int64_t qy = y0; qy <= y1; ++qy)
        buckets[BucketKey{qx, qy}].push_back(idx);
    }
  }
  const float half = reach.continued / 2.0f;
  for (std::size_t idx = 0; idx < fills.size(); ++idx) {
    const model::BoundingBox& box = fills[idx].box;
    const float right = box.x + box.width;
    const float bottom = box.y + box.height;
    // Each side: its probe outside it, where it stands, and its bit.
    struct Side {
      Probe probe;
      float at = 0.0f;
      std::uint8_t bit = 0;
    };
    const Side sides[] = {
        {{box.y - half, box.x, right, true}, box.y, kTopSide},
        {{bottom + half, box.x, right, true}, bottom, kBottomSide},
        {{box.x - half, box.y, bottom, false}, box.x, kLeftSide},
        {{right + half, box.y, bottom, false}, right, kRightSide},
    };
    for (const Side& side : sides) {
      const std::span<const Edge> along = side.probe.horizontal ? horizontal : vertical;
      if (covered(side.probe, idx, fills, buckets, reach.continued, budget) &&
          !line_along(along, side.at, side.probe.from, side.probe.to, reach.continued, budget)) {
        hidden[fills[idx].primitive_index] |= side.bit;
      }
      if (budget.exhausted())
        return hidden;
    }
  }
  return hidden;
}

}  // namespace kivo::structure::detectors::table::edges
