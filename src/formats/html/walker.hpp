#pragma once
// The DOM walk: every element in document order, down to a fixed depth, dispatched by its
// structural role or its name to the emitters of blocks, lists, tables and forms.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "formats/html/dom.hpp"
#include "formats/html/types.hpp"
#include "model/hints.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::html {

// Elements deeper than this below the root are dropped with one TruncatedContent warning.
inline constexpr std::uint32_t kMaxWalkDepth = 128;

// Walks the tree from its root element, appending primitives and warnings.
void walk_dom(const HtmlTree& tree, std::vector<model::Primitive>& primitives,
              std::vector<model::Warning>& warnings);

// Handles one element under its parent's context.
void walk_node(const Node& element, const RenderContext& parent, WalkState& state,
               std::vector<model::Primitive>& primitives, std::vector<model::Warning>& warnings);

// walk_node for every element child, in document order, with `context` as their parent context.
void walk_children(const Node& element, const RenderContext& context, WalkState& state,
                   std::vector<model::Primitive>& primitives,
                   std::vector<model::Warning>& warnings);

// Calls `take` on each visible element below `root` in document order (skipped and hidden
// elements are passed over with their subtrees), with the innermost link (`a` with an href) around
// it at or below `root`, or null; where `take` returns true, the element's own subtree is not
// entered. Iterative, so depth costs no call stack.
void for_each_visible_element_below(
    const Node& root, const std::function<bool(const Node& element, const Node* link)>& take);

// The Link hint an image takes from the link around it. A link with words gives its hint to the
// text it lies in; a link without words gives it to its first image with an alternative text,
// which becomes the anchor text. Images must be asked about in document order.
class ImageLinks {
 public:
  [[nodiscard]] std::optional<model::SemanticHint> take(const Node* link, const Node& image);

 private:
  const Node* link_ = nullptr;
  bool wordless_ = false;
  bool given_ = false;
};

// After a block has taken an element's text: walks, in document order, what that text left out
// (lists, tables, details and role-bearing elements) and the images inside it, each with
// walk_node under `context`, so that nothing nested in a block is lost. An image takes the Link
// hint of a link without words around it.
void walk_left_out(const Node& element, const RenderContext& context, WalkState& state,
                   std::vector<model::Primitive>& primitives,
                   std::vector<model::Warning>& warnings);

}  // namespace kivo::formats::html
