#pragma once
// Purely textual tests the assembler applies to heading candidates.

#include <string_view>

namespace kivo::structure::assembler {

// True when the text reads like a heading: 1 to 100 characters after trimming, no closing
// "?" (a title may end in "!"), no sentence-final full stop (a numbered "3." is allowed), no sentence break
// such as "Results. The" (an initial such as "U.S. Army" is allowed), and no comma once it is
// longer than 50 characters.
bool heading_text_looks_valid(std::string_view text);

}  // namespace kivo::structure::assembler
