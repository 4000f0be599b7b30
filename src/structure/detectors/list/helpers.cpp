/*
 * Finds the most common left edge among boxes or text boxes by turning each x into an integer key
 * in hundredths of the page and taking the key that occurs most often.
 */
#include "structure/detectors/list/helpers.hpp"

#include <algorithm>
#include <vector>

#include "model/number_text.hpp"

namespace kivo::structure::detectors::list {
namespace {

float most_common(std::vector<long> keys) {
  if (keys.empty())
    return 0.0f;
  // Sorting brings equal keys together, so a single pass over runs counts each key once.
  std::sort(keys.begin(), keys.end());
  long best = keys.front();
  std::size_t best_run = 0;
  for (std::size_t start = 0; start < keys.size();) {
    std::size_t end = start;
    while (end < keys.size() && keys[end] == keys[start])
      ++end;
    // The strict comparison keeps the earlier, smaller key on a tie: keys {10, 10, 25, 25} give
    // 0.10.
    if (end - start > best_run) {
      best_run = end - start;
      best = keys[start];
    }
    start = end;
  }
  // Maps the key back to a page fraction: a key of 12 gives 0.12.
  return static_cast<float>(best) / 100.0f;
}

}  // namespace

long left_edge_key(float x) {
  // An edge at 0.1234 gives 12.34, so the key 12.
  return model::saturating_round<long>(x * 100.0f);
}

float dominant_left_margin(std::span<const model::BoundingBox> items) {
  std::vector<long> keys;
  keys.reserve(items.size());
  for (const model::BoundingBox& item : items)
    keys.push_back(left_edge_key(item.x));
  return most_common(std::move(keys));
}

float dominant_box_left_margin(std::span<const layout::TextBox> boxes) {
  std::vector<long> keys;
  keys.reserve(boxes.size());
  for (const layout::TextBox& box : boxes)
    keys.push_back(left_edge_key(box.bbox.x));
  return most_common(std::move(keys));
}

}  // namespace kivo::structure::detectors::list
