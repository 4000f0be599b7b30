#include "api/page.hpp"

#include "api/text_units.hpp"

namespace kivo::api::page {

const std::string* Page::text_entry(const document::PageTextMap& pages) const {
  auto found = pages.find(number());
  return found == pages.end() ? nullptr : &found->second;
}

std::string Page::text() const {
  const std::string* entry = text_entry(document_.inner().text_by_page());
  return entry ? *entry : std::string();
}

std::string Page::markdown() const {
  const std::string* entry = text_entry(document_.inner().markdown_by_page());
  return entry ? *entry : std::string();
}

std::vector<search::SearchHit> Page::search(std::string_view query) const {
  const std::string* entry = text_entry(document_.inner().text_by_page());
  return entry ? search::search_one_page(saturate_u32(number()), *entry, query) : std::vector<search::SearchHit>();
}

std::optional<chunks::Chunk> Page::chunk() const {
  const std::string* entry = text_entry(document_.inner().text_by_page());
  return entry ? chunks::chunk_for_page(saturate_u32(number()), *entry) : std::nullopt;
}

}  // namespace kivo::api::page
