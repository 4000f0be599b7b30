#pragma once
// Arrays nested too deep to parse. The library parses each level of an array nested in another
// inside an error frame of its own, and its stack of frames ends at 256: an object holding an
// array nested that deep cannot be loaded at all, so a page with such an entry (even one nobody
// reads) is lost. Such arrays are flattened below a depth the library reads, in a copy of the
// file, byte for byte in place so that every offset stays valid.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace kivo::formats::pdf::engine {

// Arrays deeper than this are flattened ...
inline constexpr std::size_t kKeptArrayDepth = 32;
// ... where an entry's value opens with at least this many "[" in a row.
inline constexpr std::size_t kDeepArrayRun = 64;

struct FlattenedArrays {
  std::vector<std::byte> bytes;  // the file with the inner brackets turned into spaces
  std::size_t places = 0;        // values flattened
};

// The file with every value that opens with kDeepArrayRun "[" in a row after a name (a dictionary
// entry or an array of them) flattened below kKeptArrayDepth: its deeper "[" and their matching
// "]" become spaces, so the inner levels' items stand in the array at that depth. Nothing when the
// file holds no such value (a run whose brackets do not balance is left alone).
std::optional<FlattenedArrays> flatten_deep_arrays(std::span<const std::byte> bytes);

}  // namespace kivo::formats::pdf::engine
