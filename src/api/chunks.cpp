/*
 * Builds page chunks from per-page text: chunks_by_page walks the map in ascending page order and
 * drops pages chunk_for_page finds blank, so page numbers can skip and an all-blank map yields no
 * chunks.
 */
#include "api/chunks.hpp"

#include "api/text_units.hpp"
#include "model/number_text.hpp"

namespace kivo::api::chunks {

std::optional<Chunk> chunk_for_page(uint32_t page, std::string_view text) {
  if (is_blank(text)) {
    return std::nullopt;
  }
  return Chunk{page, std::string(text), model::utf8_char_count(text)};
}

std::vector<Chunk> chunks_by_page(const std::map<uint64_t, std::string>& text_by_page) {
  std::vector<Chunk> chunks;
  for (const auto& [page, text] : text_by_page) {
    if (auto chunk = chunk_for_page(model::saturating_narrow<uint32_t>(page), text)) {
      chunks.push_back(std::move(*chunk));
    }
  }
  return chunks;
}

}  // namespace kivo::api::chunks
