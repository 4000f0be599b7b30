/*
 * Collects every heading of the document tree in pre-order as an outline entry, with trimmed text
 * and the node's 0-based page turned into a 1-based number.
 */
#include "api/outline.hpp"

#include "api/text_units.hpp"
#include "api/tree_walk.hpp"
#include "model/number_text.hpp"

#include <limits>

namespace kivo::api::outline {

std::vector<OutlineEntry> walk(const model::DocumentNode& root) {
  std::vector<OutlineEntry> entries;
  for_each_preorder(root, [&](const model::DocumentNode& node) {
    if (const auto* heading = node.kind.get_if<model::NodeKind::Heading>()) {
      // Saturating, so the largest page index stays at the maximum instead of wrapping to page 0.
      const uint32_t page = model::saturating_add(node.page, 1);
      entries.push_back(
          OutlineEntry{std::string(trim(heading->text)), node.bbox, page, heading->level});
    }
  });
  return entries;
}

}  // namespace kivo::api::outline
