#pragma once
// Markdown twin of the plain-text tree renderer (text_tree.hpp): headings as "#", fenced code,
// "![alt]()" images, "[^id]:" footnotes, Markdown tables and "---\n_page N_" page separators.

#include <string>

namespace kivo::model {
struct DocumentNode;
}

namespace kivo::structure::engine {
struct StructureResult;
}

namespace kivo::output::md_tree {

// The root's children as Markdown; same walk, page tracking and trimming as text_tree::render.
std::string render(const model::DocumentNode& root);

// render of the structure result's root; nothing else of the result is read.
std::string render(const structure::engine::StructureResult& result);

// Appends one node (and what documents, sections, lists and tables contain) to `out`.
void render_node(const model::DocumentNode& node, std::string& out);

}  // namespace kivo::output::md_tree
