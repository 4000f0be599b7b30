#pragma once
// The vertical band a line of text is measured by while its pieces are gathered top to bottom.
//
// A piece much taller than the usual piece of its region (a maths symbol whose font box reaches far
// below the baseline, a bracket around a fraction), or taller than the usual piece of its own size
// (a letter of a maths alphabet whose font box hangs below the words beside it), may sit on a line
// but does not widen the line's band: widened by it, the band reached into the next line, whose
// pieces then joined and widened it further, down a whole paragraph set with inline formulas. Nor
// does a script, a piece set in a clearly smaller size than the line's words (a lowered index
// "m−1" whose font box hangs below them): widened by it, the band took in the next line's words,
// which then read as one row with it.

#include <limits>
#include <utility>
#include <vector>

#include "model/geometry.hpp"

namespace kivo::structure::layout {

// A piece of text as the band sees it: the height of its box and its size in points (0 when
// unknown).
struct BandPiece {
  float height = 0.0f;
  float size = 0.0f;
};

// Tells tall pieces from the pieces of a region: a piece is tall when its box is over 1.3 times
// the median height of all the region's pieces, or over 1.15 times the height that four in five of
// the region's pieces of its size stay within (when the region holds at least three of them): a
// font of other proportions used for a few symbols, not for the words. Heights that are not
// positive and finite are left out. Without pieces nothing is tall.
class TallPieces {
 public:
  TallPieces() = default;
  explicit TallPieces(std::vector<BandPiece> pieces);

  bool tall(const model::BoundingBox& box, float size) const;

 private:
  float region_ = std::numeric_limits<float>::infinity();
  std::vector<std::pair<long, float>> by_size_;  // size key (tenths of a point), tall height
};

class LineBand {
 public:
  explicit LineBand(TallPieces tall = TallPieces()) : tall_(std::move(tall)) {}

  // Opens the band with a line's first piece, set in `size` points (0 when unknown).
  void start(const model::BoundingBox& box, float size = 0.0f);
  // Takes in a piece that sits on the line: the band is the union of its pieces of ordinary
  // height, or of its tall pieces while it holds no other. A piece set in less than 0.8 of the
  // largest size among them leaves the band as it is.
  void add(const model::BoundingBox& box, float size = 0.0f);

  float top() const { return top_; }
  float bottom() const { return bottom_; }

 private:
  bool script(float size) const;

  TallPieces tall_;
  float top_ = 0.0f;
  float bottom_ = 0.0f;
  float size_ = 0.0f;  // the largest size of the pieces the band is made of
  bool only_tall_ = false;
};

}  // namespace kivo::structure::layout
