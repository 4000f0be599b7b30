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
// So are texts joined by connectors: unfilled outlines (the boxes of slanted strokes) that cross
// one another in its area, at least four of them and three for every four texts (a plot's few
// crossing curves beside its tick labels are not). Two outlines cross when they overlap by more than a text height each way and
// one reaches past the other along an axis; cell outlines meet edge to edge or nest, and a row's
// outline crosses a column's only as a plus.
bool inside_drawn_figure(const cells::Table& table,
                         std::span<const cells::TextAssignment> assignments,
                         std::span<const model::Primitive> primitives, bool every_cell_ruled);

// True when a candidate's texts are tags of a drawing: three in four of them or more (four at
// least) sit each in a filled box of its own, fitted to it (at most one and a half text heights
// wider than the text, two and a half tall), as the keys and tokens of an illustration are set. A
// table's shaded cells are as wide as their column, whatever text they hold, and a text's own
// background inside such a cell is the cell's.
bool texts_in_own_boxes(std::span<const cells::TextAssignment> assignments,
                        std::span<const model::Primitive> primitives);

// True when a candidate's rows are lines of a code listing: two fifths of its characters or more
// set in a monospaced font (glyphs one advance apart; a caption beside the code is not), and
// the texts after the first in a third of its rows of two texts or more are comments of the
// line ("//" or "/*" alone or before a space or a letter; "#", "--" or ";" before a space and
// more), or a block comment closes ("*/") on the line. A marker alone, a number sign or a tag
// ("#3", "#tag") is a table's value.
bool code_listing(std::span<const cells::TextAssignment> assignments,
                  std::span<const model::Primitive> primitives);

}  // namespace kivo::structure::detectors::table::figures
