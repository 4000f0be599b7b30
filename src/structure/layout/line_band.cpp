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
  std::erase_if(pieces, [](const BandPiece& piece) {
    return !(piece.height > 0.0f) || !std::isfinite(piece.height);
  });
  if (pieces.empty())
    return;
  std::vector<float> heights;
  heights.reserve(pieces.size());
  for (const BandPiece& piece : pieces)
    heights.push_back(piece.height);
  region_ = kTallPiece * share_within(heights.begin(), heights.end(), 0.5f);
  std::sort(pieces.begin(), pieces.end(), [](const BandPiece& a, const BandPiece& b) {
    return size_key(a.size) < size_key(b.size);
  });
  for (std::size_t first = 0; first < pieces.size();) {
    const long key = size_key(pieces[first].size);
    std::size_t last = first;
    while (last < pieces.size() && size_key(pieces[last].size) == key)
      ++last;
    if (key > 0 && last - first >= kMinSizePieces) {
      for (std::size_t idx = first; idx < last; ++idx)
        heights[idx - first] = pieces[idx].height;
      const auto end = heights.begin() + static_cast<std::ptrdiff_t>(last - first);
      by_size_.emplace_back(key, kTallForSize * share_within(heights.begin(), end, kSizeShare));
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
