#pragma once
// The vertical band a line of text is measured by while its pieces are gathered top to bottom.
//
// A piece much taller than the usual piece of its region (a maths symbol whose font box reaches far
// below the baseline, a bracket around a fraction) may sit on a line but does not widen the line's
// band: widened by it, the band reached into the next line, whose pieces then joined and widened
// it further, down a whole paragraph set with inline formulas.

#include <limits>
#include <vector>

#include "model/geometry.hpp"

namespace kivo::structure::layout {

// The height above which a piece is tall: 1.3 times the median of the positive finite heights
// given; infinity when there is none.
float tall_height(std::vector<float> heights);

class LineBand {
 public:
  explicit LineBand(float tall = std::numeric_limits<float>::infinity()) : tall_(tall) {}

  // Opens the band with a line's first piece.
  void start(const model::BoundingBox& box);
  // Takes in a piece that sits on the line: the band is the union of its pieces of ordinary
  // height, or of its tall pieces while it holds no other.
  void add(const model::BoundingBox& box);

  float top() const { return top_; }
  float bottom() const { return bottom_; }

 private:
  bool tall(const model::BoundingBox& box) const { return box.height > tall_; }

  float tall_;
  float top_ = 0.0f;
  float bottom_ = 0.0f;
  bool only_tall_ = false;
};

}  // namespace kivo::structure::layout
