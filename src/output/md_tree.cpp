/*
 * Passes each call to text_tree's renderer with TreeMarkup::Markdown. The StructureResult overload
 * renders only its root.
 */
#include "output/md_tree.hpp"

#include "output/text_tree.hpp"
#include "structure/engine/structure_engine.hpp"

namespace kivo::output::md_tree {

std::string render(const model::DocumentNode& root) {
  return text_tree::render_tree(root, text_tree::TreeMarkup::Markdown);
}

std::string render(const structure::engine::StructureResult& result) {
  return render(result.root);
}

void render_node(const model::DocumentNode& node, std::string& out) {
  text_tree::render_tree_node(node, out, text_tree::TreeMarkup::Markdown);
}

}  // namespace kivo::output::md_tree
