#include "structure/layout/line_band.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace kivo::structure::layout {

namespace {
// A piece over this many times the region's median height is tall ...
constexpr float kTallPiece = 1.3f;
// ... and so is one over this many times the height that this share of the pieces of its size
// stay within (a box of another font's proportions used for a few symbols, not for the words) ...
constexpr float kTallForSize = 1.15f;
constexpr float kSizeShare = 0.8f;
// ... among at least this many pieces of that size.
constexpr std::size_t kMinSizePieces = 3;
// A piece set in less than this share of the band's largest size is a script.
constexpr float kScriptSize = 0.8f;

long size_key(float size) {
  return size > 0.0f && std::isfinite(size) ? std::lround(size * 10.0f) : 0;
}

// The value at `share` of the way up the sorted values (0.5: the median, the upper one of an even
// count); the values are reordered.
float share_within(std::vector<float>::iterator first, std::vector<float>::iterator last,
                   float share) {
  const std::ptrdiff_t count = last - first;
  const auto rank = static_cast<std::ptrdiff_t>(share * static_cast<float>(count));
  const auto at = first + std::min(rank, count - 1);
  std::nth_element(first, at, last);
  return *at;
}

}  // namespace

TallPieces::TallPieces(std::vector<BandPiece> pieces) {
  // (size key, height) of each piece with a positive finite height.
  std::vector<std::pair<long, float>> keyed;
  keyed.reserve(pieces.size());
  for (const BandPiece& piece : pieces) {
    if (piece.height > 0.0f && std::isfinite(piece.height))
      keyed.emplace_back(size_key(piece.size), piece.height);
  }
  if (keyed.empty())
    return;
  std::vector<float> heights;
  heights.reserve(keyed.size());
  for (const auto& [key, height] : keyed)
    heights.push_back(height);
  region_ = kTallPiece * share_within(heights.begin(), heights.end(), 0.5f);
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t first = 0; first < keyed.size();) {
    const long key = keyed[first].first;
    std::size_t last = first;
    while (last < keyed.size() && keyed[last].first == key)
      ++last;
    if (key > 0 && last - first >= kMinSizePieces) {
      // Sorted by height within the key: the share is read off directly.
      const std::size_t count = last - first;
      const auto rank = static_cast<std::size_t>(kSizeShare * static_cast<float>(count));
      by_size_.emplace_back(key, kTallForSize * keyed[first + std::min(rank, count - 1)].second);
    }
    first = last;
  }
}

bool TallPieces::tall(const model::BoundingBox& box, float size) const {
  if (box.height > region_)
    return true;
  const long key = size_key(size);
  const auto found = std::lower_bound(
      by_size_.begin(), by_size_.end(), key,
      [](const std::pair<long, float>& entry, long wanted) { return entry.first < wanted; });
  return key > 0 && found != by_size_.end() && found->first == key && box.height > found->second;
}

void LineBand::start(const model::BoundingBox& box, float size) {
  top_ = box.y;
  bottom_ = box.y + box.height;
  size_ = size > 0.0f ? size : 0.0f;
  only_tall_ = tall_.tall(box, size);
}

bool LineBand::script(float size) const {
  return size > 0.0f && size_ > 0.0f && size < kScriptSize * size_;
}

void LineBand::add(const model::BoundingBox& box, float size) {
  const bool is_tall = tall_.tall(box, size);
  if (only_tall_ && !is_tall) {
    start(box, size);
  } else if ((!is_tall || only_tall_) && !script(size)) {
    top_ = std::fmin(top_, box.y);
    bottom_ = std::fmax(bottom_, box.y + box.height);
    size_ = std::fmax(size_, size > 0.0f ? size : 0.0f);
  }
}

}  // namespace kivo::structure::layout
