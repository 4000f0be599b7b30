#pragma once
// A ruled table's caption or notes set inside its frame: a band at the top or the bottom of the
// grid that its rules leave as one cell across every column, over or under rows the rules part
// into columns, holding lines of running words set apart from the table's own (bold, larger, or
// in another font). Such a band is no row of the table; a title set like the body is, and so is
// a band in a grid whose rows between are left whole here and there (group labels).

#include <span>
#include <string_view>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::lattice::caption_bands {

// Takes the caption band at the grid's top and the notes band at its bottom out of the grid, so
// their texts stay out of the table. At least two rows stay. True when the grid changed.
bool drop_caption_bands(cells::Table& table, std::span<const cells::TextAssignment> assignments,
                        std::span<const model::Primitive> primitives);

// True when a line opens with a caption's label: "Exhibit", "Table", "Figure" or "Chart" (or the
// same in capitals) and then its number ("Exhibit 2.3-1", "Table 4:").
bool opens_with_label(std::string_view line);

}  // namespace kivo::structure::detectors::table::lattice::caption_bands
