/*
 * Clusters row positions. Indices are stable-sorted by value; a cluster grows while each value
 * stays within kSameRowSpan of the cluster's first, smallest member; every member is then set to
 * the cluster mean, written back at its input position.
 */
#include "output/row_cluster.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "output/spatial/layout_math.hpp"

namespace kivo::output::row_cluster {
namespace {

constexpr float kSameRowSpan =
    0.45f;  // rows; a cluster spans at most this much above its smallest member

void close_cluster(std::span<const std::uint32_t> members, std::span<const float> values,
                   std::vector<float>& out) {
  // Starting at -0.0 keeps a cluster of -0.0 values at -0.0, since +0.0 + -0.0 would give +0.0.
  float sum = -0.0f;
  for (std::uint32_t idx : members)
    sum += values[idx];
  const float mean = sum / static_cast<float>(members.size());
  for (std::uint32_t idx : members)
    out[idx] = mean;
}

}  // namespace

std::vector<float> snap_same_row(std::span<const float> values) {
  std::vector<float> out(values.size());
  if (values.empty())
    return out;
  std::vector<std::uint32_t> order(values.size());
  std::iota(order.begin(), order.end(), 0u);
  // The total-order key gives a strict ordering even when NaN is present, which float < does not;
  // stable_sort keeps equal values in input order.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return spatial::layout_math::total_order_key(values[a]) <
           spatial::layout_math::total_order_key(values[b]);
  });
  std::size_t first = 0;
  for (std::size_t pos = 1; pos < order.size(); ++pos) {
    // For {1.0, 1.25, 1.5}: 1.25 - 1.0 = 0.25 joins, 1.5 - 1.0 = 0.5 exceeds 0.45 and closes {1.0,
    // 1.25} at mean 1.125. Two infinities give inf - inf = NaN, so they stay apart.
    const float diff = values[order[pos]] - values[order[first]];
    if (diff <= kSameRowSpan)
      continue;  // NaN fails and opens a new cluster
    close_cluster(std::span(order).subspan(first, pos - first), values, out);
    first = pos;
  }
  close_cluster(std::span(order).subspan(first), values, out);
  return out;
}

}  // namespace kivo::output::row_cluster
