/*
 * Decides whether a document's structure tree is used and turns it into a tagged context.
 * build_tagged_pdf_context checks, in order, the MarkInfo read, the tree read, whether a tree
 * exists, the suspect flag and the marked flag. Each check can add a warning, and the first three
 * failures and a suspect tree return the empty context. Otherwise walk copies the engine's tree
 * warnings and traverses every root with one shared state and counter set. It then reports the
 * counters as warnings. load_tagged_pdf_context only reads both inputs from the document.
 */
#include "formats/pdf/tagged/load.hpp"

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/tagged/traversal.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::pdf::tagged::load {
namespace {

using kivo::model::Warning;
using kivo::model::WarningKind;

// These warnings belong to the whole document, so they carry no page.
void warn(std::vector<Warning>& warnings, std::string message, WarningKind kind) {
  warnings.push_back(Warning{std::move(message), std::nullopt, kind});
}

// A zero count adds nothing. A count of 3 gives "Tagged PDF contains 3" followed by the tail,
// which supplies its own leading space.
void warn_counter(std::vector<Warning>& warnings, std::uint32_t count, std::string_view tail) {
  if (count == 0)
    return;
  warn(warnings, kivo::model::str_cat("Tagged PDF contains ", std::to_string(count), tail),
       WarningKind::PartialExtraction);
}

model::TaggedPdfContext walk(const engine::StructTree& tree, std::vector<Warning>& warnings) {
  // The engine skips elements reached twice or nested too deep; the walk below then sees a tree.
  for (const std::string& message : tree.warnings)
    warn(warnings, message, WarningKind::MalformedContent);
  model::TaggedPdfContext context;
  context.semantic_nodes.reserve(tree.elements.size());
  // One state and one counter set span all roots, so the counts are totals over the whole tree.
  model::TraversalState state;
  model::BindingCounters counters;
  for (const std::uint32_t root : tree.roots) {
    // Each root starts with both optional arguments empty.
    traversal::traverse_structure_element(tree, root, state, std::nullopt, std::nullopt,
                                          context.pages, context.semantic_nodes, counters);
  }
  // Only a walked tree sets this flag; every early return gives the default context.
  context.is_tagged = true;
  warn_counter(warnings, counters.alt_text,
               " figure/formula/form alt-text entries without descendant MCID bindings on the same "
               "page");
  warn_counter(warnings, counters.expansion,
               " /E expansion entries without descendant MCID bindings on the same page");
  warn_counter(warnings, counters.actual_text,
               " /ActualText entries without descendant MCID bindings on the same page");
  warn_counter(warnings, counters.object_refs,
               " structure-tree ObjectRef entries; captured in the semantic graph but not yet "
               "anchored to emitted primitives");
  return context;
}

}  // namespace

model::TaggedPdfContext build_tagged_pdf_context(
    const engine::Outcome<engine::MarkInfo>& mark_info,
    const engine::Outcome<std::optional<engine::StructTree>>& tree,
    std::vector<Warning>& warnings) {
  engine::MarkInfo flags;
  // An unreadable MarkInfo only warns; the decision goes on with default-constructed flags.
  if (mark_info.ok()) {
    flags = *mark_info;
  } else {
    warn(warnings, "Failed to read PDF MarkInfo metadata: " + mark_info.error().message,
         WarningKind::PartialExtraction);
  }
  // A tree that cannot be read stops here, whatever MarkInfo says.
  if (!tree.ok()) {
    warn(warnings, "Failed to parse tagged PDF structure tree: " + tree.error().message,
         WarningKind::MalformedContent);
    return {};
  }
  if (!tree->has_value()) {
    // A missing tree warns only when MarkInfo claims the document is marked.
    if (flags.marked) {
      warn(warnings, "PDF declares /MarkInfo.Marked but does not expose a readable structure tree",
           WarningKind::PartialExtraction);
    }
    return {};
  }
  // Checked before the marked flag, so a suspect tree is refused even when the document is marked.
  if (flags.suspects) {
    warn(warnings,
         "Tagged PDF structure tree is marked suspect; falling back to physical text order",
         WarningKind::PartialExtraction);
    return {};
  }
  // A tree without the marked flag is still walked, with a warning.
  if (!flags.marked) {
    warn(warnings,
         "PDF exposes a structure tree but /MarkInfo.Marked is false; using structure-derived "
         "order and hints",
         WarningKind::PartialExtraction);
  }
  // The first * unwraps the outcome and the second the optional, both checked above.
  return walk(**tree, warnings);
}

model::TaggedPdfContext load_tagged_pdf_context(const engine::Document& document,
                                                std::vector<Warning>& warnings) {
  // Both are read before any decision, each independently, so one failing does not stop the other
  // being read.
  const engine::Outcome<engine::MarkInfo> mark_info = document.mark_info();
  const engine::Outcome<std::optional<engine::StructTree>> tree = document.structure_tree();
  return build_tagged_pdf_context(mark_info, tree, warnings);
}

}  // namespace kivo::formats::pdf::tagged::load
