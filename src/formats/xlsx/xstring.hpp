#pragma once
// The escapes of spreadsheet strings: a character that XML cannot carry, or that a writer chose
// to protect, is written as "_xHHHH_" (four hexadecimal digits of a UTF-16 unit), and an
// underscore that would start such a form as "_x005F_".

#include <string>

namespace kivo::formats::xlsx {

// `text` with every "_xHHHH_" replaced by its character: a high and a low surrogate written one
// after the other give one character, a lone surrogate gives U+FFFD, and "_x0000_" gives nothing.
// Any other underscore is kept. Text without "_x" is returned unchanged.
std::string decode_xstring_escapes(std::string text);

}  // namespace kivo::formats::xlsx
