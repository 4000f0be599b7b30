#pragma once
// Builds small ZIP archives in memory. Used to generate packages for tests and fixtures; the readers
// never write archives.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kivo::formats::zip {

struct ZipEntrySpec {
  ZipEntrySpec() = default;
  // A deflated entry with this content.
  ZipEntrySpec(std::string entry_name, std::string content)
      : name(std::move(entry_name)), data(std::move(content)) {}

  std::string name;
  std::string data;  // the entry's content, unless zero_bytes is set
  uint64_t zero_bytes =
      0;                 // when > 0: the content is this many zero bytes, generated while writing
  bool deflate = true;   // deflate (fast level) or store
  std::string password;  // non-empty: encrypt the entry with the traditional PKWARE scheme
};

// The archive bytes, entries in the given order; none when the archive library refuses the input.
std::optional<std::vector<std::byte>> write_zip(std::span<const ZipEntrySpec> entries);

}  // namespace kivo::formats::zip
