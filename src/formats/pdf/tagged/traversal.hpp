#pragma once
// The depth-first walk over a tagged PDF's structure tree that fills the page contexts (reading
// items, MCID metadata, alternate-text candidates) and the semantic nodes. The tree comes from the
// engine already bounded (no cycles, limited depth), so the recursion here is bounded too.
// Each piece of content is given its text block: the paragraph, heading, list item or cell it
// belongs to (inline elements take the block around them, a list item's paragraphs are the item's
// text), or, outside every block, the run of inline content it stands in. Sections are bracketed
// by Sect elements and by grouping elements (Part, Art, Div) that open with a heading, never
// inside a text block or a table.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/pdf/engine/structure_tree.hpp"
#include "formats/pdf/tagged/model.hpp"

namespace kivo::formats::pdf::tagged::traversal {

using PageContexts = std::map<std::uint32_t, model::TaggedPageContext>;
// Descendant MCIDs grouped by 0-based page.
using McidsByPage = std::map<std::uint32_t, std::vector<std::uint32_t>>;

// Walks element `element_index` of `tree` and its descendants. On return `state` is as on entry,
// except that a TR leaves its table's row counter advanced.
void traverse_structure_element(const engine::StructTree& tree, std::uint32_t element_index,
                                model::TraversalState& state,
                                std::optional<std::string> inherited_language,
                                std::optional<std::size_t> parent, PageContexts& pages,
                                std::vector<model::TaggedSemanticNode>& nodes,
                                model::BindingCounters& counters);

// Appends `item` to the reading items of the first (or last) page of `page_list`; dropped when
// the list is empty.
void push_page_scoped_reading_item(PageContexts& pages, const std::vector<std::uint32_t>& page_list,
                                   model::TaggedReadingItem item, bool first);

// The MCIDs below an element, by page, in depth-first order (duplicates kept).
void collect_descendant_mcids_by_page_recursive(const engine::StructTree& tree,
                                                std::uint32_t element_index, McidsByPage& map);

}  // namespace kivo::formats::pdf::tagged::traversal
