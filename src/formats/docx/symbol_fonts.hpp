#pragma once
// Characters a document sets by font and code (w:sym): the Unicode character the code stands for
// in that font.

#include <string>
#include <string_view>

namespace kivo::formats::docx {

// The UTF-8 text of a symbol given by its font name (w:font) and its hexadecimal code (w:char).
// A code in the private area F000 to F0FF names the byte of its low eight bits in the font: the
// Symbol and Wingdings fonts map that byte through their own tables (a byte they have no Unicode
// character for keeps the private-area code), any other font reads it as Latin-1. Any other code
// is the Unicode character itself. Empty for a code that is not hexadecimal or no character.
std::string symbol_text(std::string_view font, std::string_view code_hex);

}  // namespace kivo::formats::docx
