#pragma once
// Inline formatting carried by a primitive's link, expanded-text, emphasis and strong hints.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/document.hpp"
#include "model/hints.hpp"
#include "model/primitives.hpp"

namespace kivo::structure::assembler {

// (key, value) attribute pairs of the hints in hint order, duplicates kept: "link_url" = URL,
// "expanded_text" = text, "emphasis" = "italic" (Emphasis) or "bold" (Strong).
std::vector<std::pair<std::string, std::string>> inline_attribute_pairs(
    std::span<const model::SemanticHint> hints);

// Adds the inline attributes of the hints to the node, keeping a value already present.
void propagate_inline_metadata(std::span<const model::SemanticHint> hints,
                               model::DocumentNode& node);

// Styling of one aligned-line run.
struct InlineFormat {
  bool bold = false;
  bool italic = false;
  std::optional<std::string> link;  // URL of the last Link hint over the whole text
};

// Bold and italic start from a text primitive's flags (false for other kinds); a Strong hint sets
// bold, an Emphasis hint italic. A Link hint that names only some of the text's words (its anchor
// text) does not mark the run.
InlineFormat extract_inline_format(const model::Primitive& primitive);

}  // namespace kivo::structure::assembler
