/*
 * Gives the reader page and resource lookups over an engine Document. Both page lookups first pass
 * check_catalog and then work from document.pages(), so index i names the same entry in each.
 * build_page_cache loads every page object and pairs it with the page's effective resources.
 * load_page_resources computes the resources for one index without loading the page object. Named
 * entries are forwarded to the engine lookup, using the document's loader.
 */
#include "formats/pdf/resources.hpp"

#include <string>

#include "formats/pdf/engine/content_reader.hpp"
#include "formats/pdf/engine/document.hpp"

namespace kivo::formats::pdf::resources {
namespace {

// The catalog checks shared by the cache and the single-page lookup.
std::optional<engine::EngineError> check_catalog(const engine::Document& document) {
  // The catalog is loaded on every call; nothing here keeps it.
  engine::Outcome<engine::Object> catalog = document.catalog();
  if (!catalog.ok())
    return catalog.error();
  if (!catalog->has_dict())
    return engine::EngineError{"PDF catalog is not a dictionary"};
  const engine::Object* pages = catalog->get("Pages");
  // Only checks that /Pages is a reference; the page list itself comes from document.pages().
  if (pages == nullptr || !pages->is_ref())
    return engine::EngineError{"PDF catalog is missing a valid /Pages reference"};
  return std::nullopt;
}

// A null entry becomes an empty dictionary and a direct object is returned as held. A reference is
// loaded once, and returned unchanged when the load fails, so a bad reference does not fail the
// page.
engine::Object effective_resources(const engine::Document& document,
                                   const engine::PageEntry& entry) {
  if (entry.resources.is_null())
    return engine::Object::dictionary({}, {});
  if (!entry.resources.is_ref())
    return entry.resources;
  engine::Outcome<engine::Object> loaded = document.load(entry.resources.ref());
  return loaded.ok() ? std::move(*loaded) : entry.resources;
}

}  // namespace

std::optional<engine::Object> resolve_object(const engine::Document& document,
                                             const engine::Object& object) {
  // A direct object is returned as a copy; only a reference goes through load.
  if (!object.is_ref())
    return object;
  engine::Outcome<engine::Object> loaded = document.load(object.ref());
  if (!loaded.ok())
    return std::nullopt;
  return std::move(*loaded);
}

// Fails fast: the first page that cannot be loaded, or is not a dictionary, aborts the whole
// cache, and no partial cache is returned.
engine::Outcome<std::vector<CachedPageData>> build_page_cache(const engine::Document& document) {
  if (std::optional<engine::EngineError> failure = check_catalog(document))
    return *failure;
  const std::vector<engine::PageEntry>& pages = document.pages();
  std::vector<CachedPageData> cache;
  // Each entry either appends one element or returns, so one slot per entry is enough.
  cache.reserve(pages.size());
  for (const engine::PageEntry& entry : pages) {
    engine::Outcome<engine::Object> page = document.load(entry.ref);
    if (!page.ok())
      return page.error();
    if (!page->has_dict())
      return engine::EngineError{"Page tree node " + engine::to_string(entry.ref) +
                                 " is not a dictionary"};
    cache.push_back(CachedPageData{effective_resources(document, entry), std::move(*page)});
  }
  return cache;
}

engine::Outcome<engine::Object> load_page_resources(const engine::Document& document,
                                                    std::size_t page_index) {
  if (std::optional<engine::EngineError> failure = check_catalog(document))
    return *failure;
  // Indices run 0 to page_count-1, so a three-page document rejects 3.
  if (page_index >= document.page_count()) {
    return engine::EngineError{"Page " + std::to_string(page_index) +
                               " was not found in the PDF page tree"};
  }
  // The page object itself is not loaded here, so a page whose object is broken still yields
  // resources, unlike in build_page_cache.
  return effective_resources(document, document.pages()[page_index]);
}

std::optional<NamedResourceEntry> resolve_named_resource_entry(const engine::Document& document,
                                                               const engine::Object& resources,
                                                               std::string_view category,
                                                               std::string_view name) {
  std::optional<engine::NamedResource> found =
      engine::resolve_named_resource_entry(resources, category, name, document.loader());
  if (!found)
    return std::nullopt;
  // The engine result's object is moved out and its reference copied.
  return NamedResourceEntry{std::move(found->object), found->ref};
}

}  // namespace kivo::formats::pdf::resources
