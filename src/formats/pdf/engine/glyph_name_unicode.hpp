// What the glyph-name reading (capture_state.hpp: add_glyph_name_unicode) offers the recovery of
// unread characters that follows it: which characters of a map are control characters, and which
// CIDs a composite font's map gives them.
#pragma once

#include <vector>

struct pdf_cmap;

namespace kivo::formats::pdf::engine::detail {

// The name of a map wrapping a simple font's /ToUnicode map that holds the codes the map gives
// control characters: each maps to what the encoding names, else U+FFFD.
inline constexpr char kControlUnicodeName[] = "kivo-unicode-controls";

// Whether a character a map gives is a control character no page shows (a tab and the line
// breaks are characters a page may show).
bool is_read_control(int ch) noexcept;

// The CIDs (up to U+FFFF, at most 65,536 of them) a composite font's map to Unicode, keyed by
// CID, gives control characters only, in order; the map's ranges are walked once, not every CID.
// May throw (allocation).
std::vector<unsigned> control_mapped_cids(pdf_cmap* to_unicode);

}  // namespace kivo::formats::pdf::engine::detail
