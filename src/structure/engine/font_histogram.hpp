#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>

#include "model/primitives.hpp"

namespace kivo::structure::engine {

// Document-wide histogram of text font sizes, bucketed to 0.1 point. A plain value: the engine hands a copy
// to the detectors, which read `counts` and `total` directly.
struct FontHistogram {
  // Size key (see size_key) -> number of recorded sizes with that key. Iteration order is unspecified.
  std::unordered_map<std::uint32_t, std::uint64_t> counts;
  // Number of recorded sizes.
  std::uint64_t total = 0;

  // Bucket key of a font size in points: size x 10 (32-bit) rounded half away from zero, saturated to
  // u32 (negative and NaN give 0).
  static std::uint32_t size_key(float size_pt);

  // Counts one size.
  void record(float size_pt);
  // Records the font size of every text primitive, in order; other kinds are skipped.
  void record_page(std::span<const model::Primitive> primitives);
  // The most frequent size (key / 10), or nothing when empty. Among equally frequent keys the smallest wins.
  std::optional<float> body_font_size() const;
  // True when the share of recorded sizes at or above size_pt's key is at most `percentile` (0..1).
  bool is_in_top_percentile(float size_pt, float percentile) const;
};

}  // namespace kivo::structure::engine
