#pragma once
// Style facts read from a PDF font name, and the subset-tag strip. Pure functions; they never fail.

#include <string>
#include <string_view>

namespace kivo::formats::pdf::pages::fonts {

// The name without a subset tag: "ABCDEF+Arial-BoldMT" gives "Arial-BoldMT". A tag is six ASCII capitals and a
// "+" at byte 6, followed by at least one more byte; any other name comes back whole.
std::string clean_font_name(std::string_view name);

// True when the lower-cased name (full Unicode lower-casing) contains "bold", "heavy" or "black", or ends with "-b".
bool is_bold_font(std::string_view name);

// True when the lower-cased name contains "italic" or "oblique", or ends with "-i".
bool is_italic_font(std::string_view name);

// True when the lower-cased name contains "roman", "regular", "light", "book", "thin" or "medium".
bool is_non_bold_font(std::string_view name);

}  // namespace kivo::formats::pdf::pages::fonts
