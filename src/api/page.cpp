/*
 * Answers per-page queries by narrowing the shared document's whole-document results to this page.
 * Text, search and chunks read the page's text entry by 1-based number. Links and tables also
 * match the 1-based number, while images match the 0-based index. A failed document query gives an
 * empty result rather than an error.
 */
#include "api/page.hpp"

#include <algorithm>

#include "model/number_text.hpp"

namespace kivo::api::page {

// The maps are keyed by 1-based page number; null when this page has no entry.
const std::string* Page::text_entry(const document::PageTextMap& pages) const {
  auto found = pages.find(number());
  return found == pages.end() ? nullptr : &found->second;
}

std::string Page::text() const {
  return document_.inner().page_text(number()).value_or(std::string());
}

std::string Page::markdown() const {
  const std::string* entry = text_entry(document_.inner().markdown_by_page());
  return entry ? *entry : std::string();
}

std::vector<search::SearchHit> Page::search(std::string_view query) const {
  const std::optional<std::string> entry = document_.inner().page_text(number());
  // The 64-bit page number is narrowed with saturation to the 32-bit number that search takes.
  return entry
             ? search::search_one_page(model::saturating_narrow<uint32_t>(number()), *entry, query)
             : std::vector<search::SearchHit>();
}

std::optional<chunks::Chunk> Page::chunk() const {
  const std::optional<std::string> entry = document_.inner().page_text(number());
  return entry ? chunks::chunk_for_page(model::saturating_narrow<uint32_t>(number()), *entry)
               : std::nullopt;
}

std::vector<links::Link> Page::links() const {
  std::vector<links::Link> on_page;
  // Links are collected for the whole document and then filtered, so a failed collection leaves
  // every page with none.
  auto all = document_.inner().links();
  if (!all) {
    return on_page;
  }
  for (const links::Link& link : all.value()) {
    if (link.page == number()) {
      on_page.push_back(link);
    }
  }
  return on_page;
}

size_t Page::link_count() const {
  auto all = document_.inner().links();
  if (!all) {
    return 0;
  }
  return static_cast<size_t>(
      std::count_if(all.value().begin(), all.value().end(),
                    [&](const links::Link& link) { return link.page == number(); }));
}

std::vector<const model::ExtractedImage*> Page::images() const {
  std::vector<const model::ExtractedImage*> on_page;
  for (const model::ExtractedImage& image : document_.images()) {
    // Images carry a 0-based page, so they are compared with index_ and not with number() as links
    // and tables are.
    if (image.page == index_) {
      on_page.push_back(&image);
    }
  }
  return on_page;
}

size_t Page::image_count() const {
  // Counts from the decode result rather than through images(), so the count needs no image bytes.
  auto decoded = document_.inner().decode();
  if (!decoded) {
    return 0;
  }
  return static_cast<size_t>(
      std::count_if(decoded.value()->images.begin(), decoded.value()->images.end(),
                    [this](const model::ExtractedImage& image) { return image.page == index_; }));
}

std::vector<tables::Table> Page::tables() const {
  std::vector<tables::Table> on_page;
  // A table's range is inclusive: one spanning pages 2 to 4 is returned by each of pages 2, 3 and
  // 4.
  for (tables::Table& table : document_.tables()) {
    if (table.first_page <= number() && number() <= table.last_page) {
      on_page.push_back(std::move(table));
    }
  }
  return on_page;
}

}  // namespace kivo::api::page
