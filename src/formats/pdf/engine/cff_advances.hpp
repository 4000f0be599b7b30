#pragma once
// The advance of a glyph of a bare CFF font program, read from the width its charstring opens
// with; see cff_advances.cpp.

#include <optional>
#include <span>

namespace kivo::formats::pdf::engine {

// True when the engine's reading of CFF advances takes the place of the font library's for the
// PDF library's questions on the standard fonts' programs. Calling it also keeps the reading's
// object in every static link.
bool engine_reads_cff_advances();

namespace detail {

// The advance in font units of glyph `gid` of a bare, name-keyed CFF program (its first font), as
// its Type 2 charstring sets it: the width operand before the first hint or move, added to the
// nominal width, else the default width. Empty where the program does not give it plainly (a
// CID-keyed or transformed font, a width in a subroutine or as a fraction, anything unexpected):
// the font library is asked then. Never reads past the bytes.
std::optional<int> cff_glyph_advance(std::span<const unsigned char> program, unsigned gid) noexcept;

}  // namespace detail

}  // namespace kivo::formats::pdf::engine
