#pragma once
// Tree renderers: the document tree as plain text (this file) or Markdown (md_tree.hpp). The two
// are twins: the same walk, page tracking, spacing and tables; only the markup differs. Nothing is
// escaped. Pure functions of the tree.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kivo::model {
struct DocumentNode;
struct InlineSpan;
}  // namespace kivo::model

namespace kivo::structure::engine {
struct StructureResult;
}

namespace kivo::output::text_tree {

// The root's children as plain text, with "--- page N ---" before every page crossed, trailing
// white space removed and one final "\n" (empty when nothing is written). The root itself is not
// written. Never fails.
std::string render(const model::DocumentNode& root);

// render of the structure result's root; nothing else of the result is read.
std::string render(const structure::engine::StructureResult& result);

// Appends one node (and what documents, sections, lists and tables contain) to `out`.
void render_node(const model::DocumentNode& node, std::string& out);

// Markup of the shared walk.
enum class TreeMarkup : std::uint8_t { Text, Markdown };

// The walk shared by both renderers.
std::string render_tree(const model::DocumentNode& root, TreeMarkup markup);
void render_tree_node(const model::DocumentNode& node, std::string& out, TreeMarkup markup);

// Aligned-line layout: each span placed at its column (counted in characters, markup not
// counted), untrimmed. Markdown wraps a span as a link, and runs of spans of one emphasis in one
// pair of "***", "**" or "*" around their text: neighbours up to four columns apart share it, and
// a span of nothing but punctuation or blanks takes the emphasis of the two around it when they
// share one, else none.
std::string layout_spans(std::span<const model::InlineSpan> spans, TreeMarkup markup);

// Containers nested deeper than this are not written (bounds recursion on hostile trees).
inline constexpr std::size_t kMaxTreeDepth = 256;

// Largest span column honoured when laying out an aligned line; a column beyond it is placed
// there, so a corrupt column cannot ask for unbounded padding.
inline constexpr std::size_t kMaxSpanColumn = std::size_t{1} << 16;

}  // namespace kivo::output::text_tree
