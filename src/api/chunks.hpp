#pragma once
// One text chunk per page with visible text, for indexing pipelines.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::api::chunks {

struct Chunk {
  uint32_t page = 0;        // 1-based page number
  std::string text;         // the page's whole text, untrimmed
  uint64_t char_count = 0;  // Unicode scalar values in `text`
};

// The chunk of one page, or none when its text is blank.
std::optional<Chunk> chunk_for_page(uint32_t page, std::string_view text);

// One chunk per non-blank page of the map, in ascending page order.
std::vector<Chunk> chunks_by_page(const std::map<uint64_t, std::string>& text_by_page);

}  // namespace kivo::api::chunks
