#pragma once
// Reaching a ruled table's grid to the cells its text continues past the rules: a row set directly
// under the bottom rule, and columns of a ruled column that a white gap parts.

#include <span>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::lattice::extend {

// Adds a row under the grid for the line of texts set directly under its bottom rule (its top
// less than a text height below it), placed in no table of the page, when every text of that line
// lies inside one column of the grid, they fill at least two columns and each text in a column of
// figures is a figure (a total row under the last rule). True when the grid changed.
bool add_row_below(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                   std::span<const cells::Table> tables,
                   std::span<const model::Primitive> primitives);

// Splits a column whose texts stand in two groups parted by a white gap wider than one and a half
// text heights, with texts on both sides of it in at least two rows, or by a narrower gap with
// figures on both sides in nearly every line of the column (at least three; two columns of
// figures set close), and no text crossing it that shares its line in its cell with another (a
// label centred over both on a line of its own may). True when the grid changed.
bool split_gapped_columns(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                          std::span<const model::Primitive> primitives);

}  // namespace kivo::structure::detectors::table::lattice::extend
