#pragma once
// Content streams with a stray array opener. Operands alone stand in an array, so a "[" whose
// array meets an operator (or the end of the stream) before its "]" was never meant to open one;
// the library reads on to the end of the stream looking for the "]" and loses the rest of the
// page. Reading the stream again without those openers recovers it.

#include <cstddef>
#include <span>
#include <vector>

namespace kivo::formats::pdf::engine {

// Offsets of the "[" bytes of `content` that open an array an operator or the end of the data
// reaches before its "]", ascending. Strings, comments, names, dictionaries and inline image data
// are read over, not into.
std::vector<std::size_t> stray_array_openers(std::span<const std::byte> content);

}  // namespace kivo::formats::pdf::engine
