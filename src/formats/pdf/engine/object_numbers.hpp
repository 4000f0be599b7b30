#pragma once
// The object numbers a file makes the library keep room for, read from its bytes before the
// library opens them. Every session keeps a table entry per object number up to the highest
// (about 40 bytes each): every number a cross-reference section read holds an entry for and,
// when it rebuilds a broken cross-reference, the number of every object it finds ("N G obj"). A
// file of a few bytes naming object 8,000,000 costs hundreds of MB a session, so it is refused
// before any table is built. A trailer's /Size beyond those numbers costs nothing and is not read.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kivo::formats::pdf::engine {

// The highest object number a file may use whatever its size ...
inline constexpr std::uint64_t kFreeObjectNumbers = std::uint64_t{1} << 20;
// ... and beyond that, one number per this many bytes of the file (an object takes at least so many).
inline constexpr std::uint64_t kBytesPerObjectNumber = 8;

// The highest object number a file of `size_bytes` may use.
std::uint64_t allowed_object_number(std::size_t size_bytes);

// The highest object number the file's bytes name, 0 when there is none; the largest of:
// - every "N G obj" outside stream data;
// - the last number of every subsection of a cross-reference table whose entries are all there;
// - the last number of every range of a cross-reference stream (its /Index, or 0 to its /Size
//   without one) that the library reaches: each range in turn while the stream's entries before
//   it filled the ranges before it, for the library makes room for a range before reading it.
// Past the numbers `allowed_object_number` gives the file, the reading may stop at any number.
std::uint64_t highest_object_number(std::span<const std::byte> bytes);

}  // namespace kivo::formats::pdf::engine
