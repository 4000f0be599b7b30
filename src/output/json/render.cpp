/*
 * Writes the document in two ways from the same parts. render builds the whole nlohmann::json
 * tree. write_document streams the same layout as text through TextWriter, either into one string
 * or with each top-level element handed to a callback. Both take the source, page and warning
 * objects from schema and the element objects from nodes. Each call starts its own ElementCounter,
 * so ids begin at zero per page on every call.
 */
#include "output/json/render.hpp"

#include <nlohmann/json.hpp>

#include "model/document.hpp"
#include "model/metadata.hpp"
#include "model/warning.hpp"
#include "output/json/nodes.hpp"
#include "output/json/schema.hpp"
#include "output/json/text_writer.hpp"
#include "structure/engine/structure_engine.hpp"

namespace kivo::output::json {

nlohmann::json render(const model::DocumentMetadata& metadata, const model::DocumentNode& root,
                      std::span<const model::Warning> warnings) {
  nodes::ElementCounter counter;
  // The library keeps object keys sorted in its default map, so the order of assignment here does
  // not change the dump.
  nlohmann::json document = nlohmann::json::object();
  document["source"] = schema::render_source(metadata);
  document["pages"] = schema::render_pages(metadata);
  nlohmann::json elements = nlohmann::json::array();
  // Only the root's children become elements; the root node is never written itself.
  for (const model::DocumentNode& child : root.children)
    elements.push_back(nodes::render_node(child, counter));
  document["elements"] = std::move(elements);
  document["kivo_version"] = kKivoVersion;
  // Without warnings the key is left out, rather than written as an empty array.
  if (!warnings.empty())
    document["warnings"] = schema::render_warnings(warnings);
  return document;
}

namespace {

// The document's text into `text`: its elements too, or with `element` each element's text is
// handed to it instead (written into a text of its own, emptied for the next) and "elements" is
// left empty.
void write_document(const model::DocumentMetadata& metadata, const model::DocumentNode& root,
                    std::span<const model::Warning> warnings, std::string& text,
                    const ElementText* element) {
  TextWriter writer(text);
  nodes::ElementCounter counter;
  // Keys are written by hand in ascending byte order (elements, kivo_version, pages, source,
  // warnings) so the text matches what dump() gives for render's sorted object.
  writer.put('{');
  writer.key("elements");
  writer.put('[');
  // No commas are written between pieces here; the receiver joins them, and "elements" stays [].
  if (element != nullptr) {
    std::string piece;
    TextWriter piece_writer(piece);
    for (const model::DocumentNode& child : root.children) {
      nodes::write_node(child, counter, piece_writer);
      (*element)(piece);
      // Emptied so the next element's text starts fresh, while the buffer's capacity is reused.
      piece.clear();
    }
  } else {
    for (std::size_t child_idx = 0; child_idx < root.children.size(); ++child_idx) {
      // A comma goes before every element but the first.
      if (child_idx > 0)
        writer.put(',');
      nodes::write_node(root.children[child_idx], counter, writer);
    }
  }
  writer.put(']');
  writer.put(',');
  writer.key("kivo_version");
  writer.value(kKivoVersion);
  writer.put(',');
  writer.key("pages");
  writer.put('[');
  std::uint64_t page_idx = 0;
  for (const model::PageDimensions& dims : metadata.page_dimensions) {
    if (page_idx > 0)
      writer.put(',');
    writer.value(schema::page_object(dims, page_idx++));
  }
  writer.put(']');
  writer.put(',');
  writer.key("source");
  writer.value(schema::render_source(metadata));
  // Same rule as render: no "warnings" key when there are none.
  if (!warnings.empty()) {
    writer.put(',');
    writer.key("warnings");
    writer.put('[');
    for (std::size_t warning_idx = 0; warning_idx < warnings.size(); ++warning_idx) {
      if (warning_idx > 0)
        writer.put(',');
      writer.value(schema::warning_object(warnings[warning_idx]));
    }
    writer.put(']');
  }
  writer.put('}');
}

}  // namespace

std::string render_text(const model::DocumentMetadata& metadata, const model::DocumentNode& root,
                        std::span<const model::Warning> warnings) {
  std::string text;
  write_document(metadata, root, warnings, text, nullptr);
  // Grown by doubling; a kept text should not carry up to as much again unused.
  text.shrink_to_fit();
  return text;
}

std::string render_text_by_element(const model::DocumentMetadata& metadata,
                                   const model::DocumentNode& root,
                                   std::span<const model::Warning> warnings,
                                   const ElementText& element) {
  std::string text;
  write_document(metadata, root, warnings, text, &element);
  return text;
}

nlohmann::json render(const structure::engine::StructureResult& result) {
  return render(result.metadata, result.root, result.warnings);
}

}  // namespace kivo::output::json
