#pragma once
// Tables set side by side: a candidate grid whose columns fall into parts that each repeat one
// table's shape (a column of labels, then columns of figures, under a header row of their own),
// parted by white wider than any between the columns of a part. Each part is a table of its own.

#include <cstddef>
#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/structure_detector.hpp"

namespace kivo::structure::detectors::table::side_by_side {

// One of the tables: the candidate's columns holding its body text, ascending, and the column
// over which each text of its header row stands (the one whose texts its extent overlaps most).
struct Part {
  struct Head {
    std::size_t primitive_index = 0;
    std::size_t col = 0;  // among `columns`
  };
  std::vector<std::size_t> columns;
  std::vector<Head> heads;
};

// For the hints of one candidate grid whose column rules stand at `xs` (ascending, one more than
// the columns), the tables set side by side in it, left to right; empty when the grid is one
// table.
std::vector<Part> split(std::span<const DetectedHint> hints,
                        std::span<const model::Primitive> primitives, std::span<const float> xs);

}  // namespace kivo::structure::detectors::table::side_by_side
