#pragma once
// Whether a PDF is read as tagged, and its structure tree turned into the document's tagged
// context. Never fails: every problem is a warning and, where the tree cannot be relied on, the
// empty (untagged) context.

#include <optional>
#include <vector>

#include "formats/pdf/engine/catalog_info.hpp"
#include "formats/pdf/engine/outcome.hpp"
#include "formats/pdf/engine/structure_tree.hpp"
#include "formats/pdf/tagged/model.hpp"
#include "model/warning.hpp"

namespace kivo::formats::pdf::engine {
class Document;
}

namespace kivo::formats::pdf::tagged::load {

// Reads /MarkInfo and the structure tree of `document` and walks the tree when it can be used.
model::TaggedPdfContext load_tagged_pdf_context(const engine::Document& document,
                                                std::vector<kivo::model::Warning>& warnings);

// The decision and the walk over what was read: the /MarkInfo flags (or the failure to read
// them) and the structure tree (none, a tree, or the failure to read it).
model::TaggedPdfContext build_tagged_pdf_context(
    const engine::Outcome<engine::MarkInfo>& mark_info,
    const engine::Outcome<std::optional<engine::StructTree>>& tree,
    std::vector<kivo::model::Warning>& warnings);

}  // namespace kivo::formats::pdf::tagged::load
