#pragma once
// Pieces of one word that spans keep apart. A span ends where the font, size or style changes,
// also inside a word: a small-caps heading ("E" and "STIMATED" in two sizes), a word with a bold
// or italic part ("un", "bold", "ed"), a glyph taken from a symbol font ("ntsc", "_", "aviation").
// Joined by a space later, each such word would read as two or three.

#include <vector>

#include "formats/pdf/types.hpp"
#include "model/geometry.hpp"

namespace kivo::formats::pdf::pages::text::word_pieces {

// Gap between two pieces of one word, in ems of the larger size: at most this wide (word breaks
// drawn as gaps start near 0.17 em, word_gaps.hpp), or overlapping by at most kMaxOverlapEm.
inline constexpr float kMaxGapEm = 0.04f;
inline constexpr float kMaxOverlapEm = 0.3f;
// How far apart their baselines may be (the bottoms of their boxes), in ems of the larger size.
inline constexpr float kMaxBaselineShiftEm = 0.2f;

// Joins each span, in reading order, to the span before it when it continues that span's last
// word: text of the same marked content and direction, left-to-right or vertical (top-to-bottom
// text on a page read turned lies level like left-to-right text), its first character starting
// where the other's last ends on the same baseline. The joined span takes the text and positions of both,
// the union of their boxes, and the font, size, style and colour of the piece with more characters
// (the first on a tie), unless that piece is an index set smaller (digits, with commas, periods and
// signs between them): then of the other.
std::vector<types::TextSpan> join_word_pieces(std::vector<types::TextSpan> spans,
                                              const model::PageDimensions& dims);

}  // namespace kivo::formats::pdf::pages::text::word_pieces
