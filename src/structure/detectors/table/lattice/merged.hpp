#pragma once
// Merged cells of a ruled table (a cell whose rules enclose several grid rows or columns: a label
// beside the rows it groups, a group label over its columns), and texts its rules run through.

#include <cstddef>
#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"
#include "structure/detectors/table/lattice/spans.hpp"

namespace kivo::structure::detectors::table::lattice::merged {

// A text's place when it stands in a merged cell: the cell's top-left grid position and extent.
struct Placement {
  std::size_t assignment = 0;  // index into the assignments
  std::size_t row = 0;
  std::size_t col = 0;
  std::size_t rowspan = 1;
  std::size_t colspan = 1;
};

// The texts that stand in a merged cell of the table, each placed at the cell's top-left grid
// position with the cell's extent. A merged cell counts only when its texts leave some of the grid
// rows or columns it encloses without text (a centred label); one whose texts fill each grid row it
// encloses (rules drawn in a neighbouring column only) keeps its texts on their rows. `tolerance`
// is how far a rule may lie from a grid position. Linear in the cells and texts.
std::vector<Placement> placements(const cells::Table& table,
                                  std::span<const cells::TextAssignment> assignments,
                                  float tolerance);

// Moves the assignments of `placed` to their merged cells' top-left positions.
void move_assignments(std::span<cells::TextAssignment> assignments,
                      std::span<const Placement> placed);

// Gives the span entries of placed texts their merged cells' positions and extents.
void apply(std::span<spans::SpanEntry> entries, std::span<const Placement> placed);

// How many of the assigned texts a rule of the table runs through: the first and last characters
// (or the ends of the box) stand in different cells, or the top and bottom of the box do. A
// table's rules go round its texts; rules drawn through many texts are a drawing's grid or a
// background pattern, not cell borders. Linear in the grid cells and texts.
std::size_t texts_cut_by_rules(const cells::Table& table,
                               std::span<const cells::TextAssignment> assignments,
                               std::span<const model::Primitive> primitives, float tolerance);

}  // namespace kivo::structure::detectors::table::lattice::merged
