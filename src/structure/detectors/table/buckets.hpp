#pragma once
// Grid buckets of side `tolerance` for near-neighbour searches over points: two points within
// `tolerance` of each other on both axes lie in the same or neighbouring buckets.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "model/number_text.hpp"

namespace kivo::structure::detectors::table {

struct BucketKey {
  std::int64_t qx = 0;
  std::int64_t qy = 0;
  bool operator==(const BucketKey&) const = default;
};

struct BucketHash {
  std::size_t operator()(const BucketKey& key) const noexcept {
    const auto hx = static_cast<std::uint64_t>(key.qx) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(hx ^ (static_cast<std::uint64_t>(key.qy) + (hx >> 29)));
  }
};

// floor(value / tolerance) with saturation; NaN gives 0.
inline std::int64_t bucket_coordinate(float value, float tolerance) {
  return model::saturating_cast<std::int64_t>(std::floor(value / tolerance));
}

// q + delta (delta is -1, 0 or 1), stopping at the type's bounds.
inline std::int64_t bucket_step(std::int64_t q, int delta) {
  if (delta > 0 && q == std::numeric_limits<std::int64_t>::max())
    return q;
  if (delta < 0 && q == std::numeric_limits<std::int64_t>::min())
    return q;
  return q + delta;
}

}  // namespace kivo::structure::detectors::table
