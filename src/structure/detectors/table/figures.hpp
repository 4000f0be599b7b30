#pragma once
// Texts that line up like a table's cells inside something that is no table: the labels of a
// drawn figure, the lines of a code listing.

#include <span>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::figures {

// True when a candidate's texts are labels scattered inside a drawn figure: its area holds
// drawing marks no table's rules make (arrowheads and dots smaller than a text height, slanted
// strokes), on its outline or inside it, at least four of them and one for every five texts. A
// table's rules run level or upright, go round its cells and run on from cell to cell. In a grid
// whose rules close every cell (`every_cell_ruled`), marks that stand as a column of symbols (alike,
// one to a cell, in three rows or more of a grid column) are the cells' content and do not count.
bool inside_drawn_figure(const cells::Table& table,
                         std::span<const cells::TextAssignment> assignments,
                         std::span<const model::Primitive> primitives, bool every_cell_ruled);

// True when a candidate's rows are lines of a code listing: two fifths of its characters or more
// set in a monospaced font (glyphs one advance apart; a caption beside the code is not), and
// the texts after the first in a third of its rows of two texts or more are comments of the
// line ("//" or "/*" alone or before a space or a letter; "#", "--" or ";" before a space and
// more), or a block comment closes ("*/") on the line. A marker alone, a number sign or a tag
// ("#3", "#tag") is a table's value.
bool code_listing(std::span<const cells::TextAssignment> assignments,
                  std::span<const model::Primitive> primitives);

}  // namespace kivo::structure::detectors::table::figures
