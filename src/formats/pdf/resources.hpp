#pragma once
// The reader's access to the page tree and page resources: a cache with every page's effective
// resources and page dictionary, one page's resources by index, and named resource entries.
//
// Page indices are the engine's: page i is the i-th leaf of the engine's bounded page-tree walk
// (cycles and over-deep nesting skipped), the same page that content capture reads for index i.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/engine/outcome.hpp"

namespace kivo::formats::pdf::engine {
class Document;
}

namespace kivo::formats::pdf::resources {

// One page of the page cache.
struct CachedPageData {
  // Own /Resources, else the nearest ancestor's, else an empty dictionary; a reference is loaded
  // once, and kept as the reference when it cannot be loaded.
  engine::Object resources{};
  // A copy of the page object's dictionary (read for /Annots).
  engine::Object page{};
};

// A named resource: the entry's object, and the reference it was loaded from when it was indirect.
struct NamedResourceEntry {
  engine::Object object{};
  std::optional<engine::Ref> ref{};
};

// A reference loaded (nullopt when it cannot be), anything else copied.
std::optional<engine::Object> resolve_object(const engine::Document& document,
                                             const engine::Object& object);

// One entry per page, entry i belonging to page index i. Fails (with the text) when the catalog
// is unreadable, not a dictionary or has no /Pages reference, or a page object cannot be loaded.
engine::Outcome<std::vector<CachedPageData>> build_page_cache(const engine::Document& document);

// The effective resources of one page. Fails with the catalog texts of build_page_cache, or
// "Page N was not found in the PDF page tree" for an index beyond the last page.
engine::Outcome<engine::Object> load_page_resources(const engine::Document& document,
                                                    std::size_t page_index);

// `resources`/`category`/`name` (e.g. XObject, Properties), following references; nullopt when
// any step is missing, not a non-empty dictionary, or cannot be loaded.
std::optional<NamedResourceEntry> resolve_named_resource_entry(const engine::Document& document,
                                                               const engine::Object& resources,
                                                               std::string_view category,
                                                               std::string_view name);

}  // namespace kivo::formats::pdf::resources
