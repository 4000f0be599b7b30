#pragma once
// Vertical writing set glyph by glyph: some producers lay out a column of Japanese or Chinese in a
// font of horizontal writing, each upright glyph placed one em below the one before (often with
// the punctuation taken from the font's vertical variant). Read as drawn, such a column is a heap
// of one-glyph lines; its characters are given the direction and box of vertical writing instead.

#include <span>

#include "formats/pdf/engine/page_content.hpp"

namespace kivo::formats::pdf::engine {

// Every run of at least three characters, in content order, each standing in the cell below the
// one before it on one column (centres at most a quarter em apart across the column, the next
// cell starting lower and at most one blank cell below the end of the one before), whose upright
// characters are all CJK ideographs, kana or full-width forms: its upright characters read as
// vertical writing. Their rotation becomes -90, their origin the top middle of their cell and
// their box the cell (the ideographic em box, from 0.12 em below the baseline to 0.88 em above,
// as wide as the advance), as the capture gives a glyph of vertical writing. Other characters
// are left as they are.
void read_stacked_glyphs_as_columns(std::span<TextChar> chars);

}  // namespace kivo::formats::pdf::engine
