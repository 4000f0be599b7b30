#pragma once
// The object numbers a file makes the library keep room for, read from its bytes before the
// library opens them. Every session keeps a table entry per object number up to the highest
// (about 80 bytes each): every number of the cross-reference sections it reads from "startxref"
// and, when it rebuilds a broken cross-reference, the number of every object it finds. A file of
// a few bytes naming object 8,000,000 costs hundreds of MB a session, so it is refused before any
// table is built. Only what the library really reads counts: "N G obj" inside a string of an
// object, a comment or stream data, a section nothing points to, or a number past the most the
// library takes costs nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kivo::formats::pdf::engine {

// The highest object number the library takes; it gives up a section naming more, and its repair
// skips such objects.
inline constexpr std::int64_t kMaxObjectNumber = 8388607;

// The highest object number a file may use whatever its size ...
inline constexpr std::uint64_t kFreeObjectNumbers = std::uint64_t{1} << 20;
// ... and beyond that, one number per this many bytes of the file (an object takes at least so many).
inline constexpr std::uint64_t kBytesPerObjectNumber = 8;

// The highest object number a file of `size_bytes` may use.
std::uint64_t allowed_object_number(std::size_t size_bytes);

// The highest object number the library makes room for when it opens the file, 0 for none; the
// larger of what two readings reach:
// - the cross-reference chain from the last "startxref": each table (once its subsections'
//   entries and its trailer are all there) and each stream (each range in turn while the stream's
//   entries before it filled the ranges before it), the /XRefStm and /Prev each names, until the
//   library gives up on one;
// - the repair's scan: every "N G obj" it finds between objects, skipping strings inside objects,
//   comments and stream data, the way it does.
// Past the numbers `allowed_object_number` gives the file, the reading may stop at any number.
std::uint64_t highest_object_number(std::span<const std::byte> bytes);

// highest_object_number(bytes) when it passes allowed_object_number(bytes.size()), nothing
// otherwise. The repair's scan, the costly reading, is skipped for a file that writes no number
// past the allowance (the scan takes its numbers from those written).
std::optional<std::uint64_t> object_number_past_allowance(std::span<const std::byte> bytes);

// What one pass over a file's bytes finds before the library opens them: whether they hold a run
// of kDeepArrayRun "[" in a row (where arrays may nest too deep, deep_arrays.hpp) and, when they
// do not, object_number_past_allowance(bytes). A file allowed every number the library takes
// (allowed_object_number() at least kMaxObjectNumber) is not read for numbers.
struct BytesBeforeOpening {
  bool bracket_run = false;                     // then past_allowance was not read
  std::optional<std::uint64_t> past_allowance;  // nothing when within the allowance
};
BytesBeforeOpening read_before_opening(std::span<const std::byte> bytes);

}  // namespace kivo::formats::pdf::engine
