#pragma once
// The page tree walked once: the leaf pages in document order with their inherited attributes.
// The walk follows what the file contains, not its /Count claims, and is bounded: a node seen
// twice (a cycle or a shared subtree) or nested deeper than kMaxPageTreeDepth is skipped with a
// warning.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/engine/outcome.hpp"

namespace kivo::formats::pdf::engine {

inline constexpr int kMaxPageTreeDepth = 64;

// One leaf page and the attributes it inherits through /Parent chains.
struct PageEntry {
  Ref ref;  // the page object
  Object
      resources;  // own /Resources, else the nearest ancestor's; Null if none (may be a Reference)
  std::optional<Ref> resources_owner;  // the node whose /Resources entry applies
  Object media_box;         // effective /MediaBox as stored (may be a Reference); Null if none
  Object crop_box;          // effective /CropBox as stored; Null if none
  std::int64_t rotate = 0;  // effective /Rotate as stored (not normalised)
};

// Loads an indirect object (the document's object loader).
using ObjectLoader = std::function<Outcome<Object>(Ref)>;

struct PageTree {
  std::vector<PageEntry> pages;
  std::optional<std::int64_t> declared_count;  // the root node's /Count
  std::vector<std::string> warnings;
};

// Walks the tree under catalog /Pages. Fails only when the catalog has no loadable /Pages root.
Outcome<PageTree> walk_page_tree(const Object& catalog, const ObjectLoader& load);

// The four numbers of a box entry (direct array, or through a reference) as stored, or nullopt
// when it is missing, unloadable or not at least four numbers.
std::optional<std::array<double, 4>> box_numbers(const Object& box, const ObjectLoader& load);

}  // namespace kivo::formats::pdf::engine
