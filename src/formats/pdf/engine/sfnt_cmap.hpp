// The Unicode cmap of an embedded OpenType or TrueType font program, read from its bytes. The
// library hands the font engine only the CFF outlines of an OpenType font of CFF outlines, so the
// program's own cmap is read here, for the characters its glyphs stand for.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace kivo::formats::pdf::engine::detail {

struct SfntGlyphChar {
  unsigned gid = 0;
  char32_t ch = 0;
};

// The glyphs below glyph_count that the program's best Unicode cmap (format 12, else 4, else 13 or
// 6) maps, each to the lowest of its characters that `keep` accepts, sorted by glyph; empty when the bytes are no
// sfnt or hold no such cmap. At most max_chars characters are looked at (a range of the whole code
// space onto one glyph is read by its first character). Never reads past the bytes; may throw
// (allocation).
std::vector<SfntGlyphChar> sfnt_unicode_glyphs(std::span<const unsigned char> program,
                                               std::size_t glyph_count, std::size_t max_chars,
                                               bool (*keep)(char32_t));

}  // namespace kivo::formats::pdf::engine::detail
