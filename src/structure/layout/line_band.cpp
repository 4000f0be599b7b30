#include "structure/layout/line_band.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace kivo::structure::layout {

namespace {
constexpr float kTallPiece = 1.3f;
}  // namespace

float tall_height(std::vector<float> heights) {
  std::erase_if(heights, [](float height) { return !(height > 0.0f) || !std::isfinite(height); });
  if (heights.empty())
    return std::numeric_limits<float>::infinity();
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end());
  return kTallPiece * *middle;
}

void LineBand::start(const model::BoundingBox& box) {
  top_ = box.y;
  bottom_ = box.y + box.height;
  only_tall_ = tall(box);
}

void LineBand::add(const model::BoundingBox& box) {
  const bool is_tall = tall(box);
  if (only_tall_ && !is_tall) {
    start(box);
  } else if (!is_tall || only_tall_) {
    top_ = std::fmin(top_, box.y);
    bottom_ = std::fmax(bottom_, box.y + box.height);
  }
}

}  // namespace kivo::structure::layout
