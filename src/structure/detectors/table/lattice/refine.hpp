#pragma once
// Fitting a table's grid to the text it holds: rules tell where a table is, the text tells how its
// rows and columns run where the rules say too little (row labels beside the grid, several lines of
// a ruled band that are rows of their own) or too much (narrow empty bands between doubled rules).

#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::lattice::refine {

// Adds a label column left of the grid when texts beside it, placed in no table of the page,
// each sit inside one of its rows and fill at least two rows (at least half of the rows that hold
// text). One text in rows above every label's may stand across rows: the column's head over the
// header rows. True when the grid changed.
bool add_label_column(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                      std::span<const cells::Table> tables,
                      std::span<const model::Primitive> primitives);

// The same right of the grid: a column of figures or notes standing beyond its last rule.
bool add_right_column(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                      std::span<const cells::Table> tables,
                      std::span<const model::Primitive> primitives);

// Splits each row below the first whose texts stand on several lines that each run across two or
// more columns, starting in the row's first filled column: every such line starts a row of its own,
// and lines between them (wrapped text) stay with the line above. True when the grid changed.
bool split_line_rows(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                     std::span<const model::Primitive> primitives);

// Splits the first row when its texts stand on two levels: a group label on an upper line over two
// or more columns, each of which holds a head on a line below it. The group labels' line and the
// heads' line are rows of their own. True when the grid changed.
bool split_group_heads(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                       std::span<const model::Primitive> primitives);

// Removes rows and columns that hold no text and are narrower than a line of the table's text
// (bands between doubled or inset rules). True when the grid changed.
bool drop_thin_empty_bands(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                           std::span<const model::Primitive> primitives);

}  // namespace kivo::structure::detectors::table::lattice::refine
