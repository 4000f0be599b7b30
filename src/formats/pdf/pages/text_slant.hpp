#pragma once
// Text whose lines run on a slant while its glyphs stand upright: the invisible words an OCR engine
// lays over a scan taken a degree or two askew, each word set level at its own place along the
// scanned line. Read as drawn, the words of one line step down (or up) the page and reach into the
// next line's height; levelled, each line reads as one.

#include "formats/pdf/engine/page_content.hpp"
#include "model/geometry.hpp"

namespace kivo::formats::pdf::pages::text_slant {

// The slope (rise over run, user space) of the page's lines when its upright text is set in level
// pieces that step along a common slant, else 0. Pieces are the stretches of characters sharing
// one baseline; the slant is measured between neighbouring pieces of a line and is taken only when
// most neighbours agree on it (ordinary text, whose pieces of a line share their baseline, gives 0).
double text_slope(const engine::PageContent& content);

// Levels the page's upright text of the given slope about the middle of the crop box of `dims`:
// every such character moves up or down by the slope times its distance from the middle, and
// each span's box is that of its characters again. Nothing changes for a slope of 0.
void level_text(engine::PageContent& content, const model::PageDimensions& dims, double slope);

}  // namespace kivo::formats::pdf::pages::text_slant
