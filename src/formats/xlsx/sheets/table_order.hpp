#pragma once
// Reading order of a sheet that holds native tables: each table's cells together, so that a
// table is read whole and a table beside it, or text beside it, lands in neither; the cells beside
// the tables read row by row.

#include <span>

#include "formats/xlsx/sheets/emit.hpp"
#include "formats/xlsx/types.hpp"
#include "model/primitives.hpp"

namespace kivo::formats::xlsx::sheets {

// Reorders a sheet's cell primitives, given in emission order with their sheet positions
// (`positions[i]` is the position of `cells[i]`). Rows that native tables cover form bands (rows
// of overlapping tables join one band); a band is read table by table, in the metadata's order,
// each table row by row, then the band's cells outside every table in sheet order. Rows outside
// every band keep sheet order. The cells keep the emission counters they hold among them, handed
// out again in the new order. Then the cells outside every table that follow one another on one
// sheet row form one paragraph: the first gets a paragraph hint, each further one a hint that it
// continues the cell before it (a blank cell takes no part), so a row's label and value beside a
// table read as one line. Nothing changes in a sheet without native tables.
void order_by_table(const SheetContext& sheet, std::span<model::Primitive> cells,
                    std::span<const types::CellPosition> positions);

}  // namespace kivo::formats::xlsx::sheets
