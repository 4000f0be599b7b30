#pragma once

#include <optional>
#include <span>
#include <vector>

#include "model/primitives.hpp"

namespace kivo::structure::detectors::table::lattice {

// The cell sides of a grid of boxes: `xs` and `ys` ascending, page fractions.
struct CardGrid {
  std::vector<float> xs;
  std::vector<float> ys;
};

// Equal stroked boxes drawn apart in at least two rows and two columns, each slot taken once,
// with gutters no wider than `gutter` between neighbours (cards, labels, tiles). Across so
// narrow a gutter the sides of neighbouring boxes (and of smaller boxes drawn just inside them)
// merge into one rule, and the cells that rules close would cross from one box into the next;
// read as a grid whose cells are the boxes, each box's text stays together. Of several such
// grids the one of the largest boxes. Nothing when the page draws no such grid.
std::optional<CardGrid> card_grid(std::span<const model::Primitive> primitives, float gutter);

}  // namespace kivo::structure::detectors::table::lattice
