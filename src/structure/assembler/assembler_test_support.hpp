/*
 * Builds primitives and page flushes for assembler tests, runs them through an Assembler, and
 * renders the result as text that tests compare against expected strings. The builders give each
 * primitive a default box. hinted and guessed append one hint through with_hint, so nested calls
 * add hints in call order, innermost first. page stamps its page number on every primitive it
 * holds. assemble feeds each flush to process_page in vector order and then calls finish on the
 * consumed assembler.
 */
#pragma once
// Test helpers for the assembler: primitive builders, page flushes, and a compact printed form of
// a tree (one line per node: indent, kind display text, pages, confidence, sorted attributes).

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "model/document.hpp"
#include "model/number_text.hpp"
#include "model/primitives.hpp"
#include "structure/assembler/assembler.hpp"
#include "structure/engine/page_flush.hpp"
#include "structure/engine/structure_config.hpp"

namespace kivo::structure::assembler::testing {

using model::BoundingBox;
using model::HintKind;
using model::Primitive;
using model::SemanticHint;

// The default box is a thin line of text in the upper left, at 10 points, so tests that do not
// care about layout can pass only the content.
inline Primitive text(std::string content, BoundingBox box = {0.1f, 0.1f, 0.5f, 0.012f},
                      float size_pt = 10.0f) {
  Primitive primitive;
  model::PrimitiveKind::Text payload;
  payload.content = std::move(content);
  payload.font_size = size_pt;
  primitive.kind = std::move(payload);
  primitive.bbox = box;
  return primitive;
}

inline Primitive rect(BoundingBox box = {0.1f, 0.5f, 0.8f, 0.001f}) {
  Primitive primitive;
  primitive.kind = model::PrimitiveKind::Rectangle{};
  primitive.bbox = box;
  return primitive;
}

// The box is fixed whatever the data, so image tests cannot vary position through this builder.
inline Primitive image(std::vector<std::byte> data, std::optional<std::string> alt,
                       model::ImageFormat format = model::ImageFormat::Png) {
  Primitive primitive;
  primitive.kind = model::PrimitiveKind::Image{std::move(data), std::move(alt), format};
  primitive.bbox = {0.2f, 0.3f, 0.4f, 0.2f};
  return primitive;
}

// Adds a format-derived hint.
inline Primitive hinted(Primitive primitive, HintKind kind, float confidence = 1.0f) {
  // Nesting matters: hinted(hinted(p, A), B) leaves A first, which classify treats as the winner
  // among hints of equal rank.
  return std::move(primitive).with_hint(SemanticHint::from_format(std::move(kind), confidence));
}

// Adds a heuristic hint.
inline Primitive guessed(Primitive primitive, HintKind kind, float confidence,
                         std::string_view detector) {
  return std::move(primitive).with_hint(
      SemanticHint::from_heuristic(std::move(kind), confidence, detector));
}

// Spans default to 1x1, so cell(2, 1) is a single cell at row 2, column 1.
inline HintKind cell(std::uint32_t row, std::uint32_t col, std::uint32_t rowspan = 1,
                     std::uint32_t colspan = 1) {
  return HintKind::TableCell{row, col, rowspan, colspan};
}

// Each primitive's page is overwritten here, so builders never need to set it and a flush cannot
// hold primitives of mixed pages.
inline engine::PageFlush page(std::uint32_t number, std::vector<Primitive> primitives) {
  engine::PageFlush flush;
  flush.primitives = std::move(primitives);
  flush.page = number;
  for (Primitive& primitive : flush.primitives)
    primitive.page = number;
  return flush;
}

inline void dump_node(const model::DocumentNode& node, std::size_t depth, std::string& out) {
  out.append(2 * depth, ' ');
  out += model::to_string(node.kind);
  out += " p" + std::to_string(node.page);
  // page_end is one past the last page: page 3 with page_end 5 prints "p3-4", and a one-page node
  // prints only "p3".
  if (node.page_end - node.page > 1)
    out += "-" + std::to_string(node.page_end - 1);
  // Full confidence prints nothing, so only uncertain nodes carry a percentage such as " (70%)".
  if (node.confidence < 1.0f)
    out += " (" + model::percent_text(node.confidence) + "%)";
  // Each span of an aligned line prints as [col:text], followed by markers for bold, italic and a
  // link target.
  if (const auto* line = node.kind.get_if<model::NodeKind::AlignedLine>()) {
    for (const model::InlineSpan& span : line->spans) {
      out += " [" + std::to_string(span.col) + ":" + span.text;
      if (span.bold)
        out += " +b";
      if (span.italic)
        out += " +i";
      if (span.link)
        out += " ->" + *span.link;
      out += "]";
    }
  }
  // The attributes are copied and sorted by key, then value, so the text does not depend on the
  // container's iteration order.
  std::vector<std::pair<std::string, std::string>> attributes(node.attributes.begin(),
                                                              node.attributes.end());
  std::sort(attributes.begin(), attributes.end());
  for (const auto& [key, value] : attributes)
    out += " {" + key + "=" + value + "}";
  out += '\n';
  // Depth-first recursion puts each child's lines right after its parent's line, indented two more
  // spaces.
  for (const model::DocumentNode& child : node.children)
    dump_node(child, depth + 1, out);
}

// The compact printed form of a subtree.
inline std::string dump(const model::DocumentNode& node) {
  std::string out;
  dump_node(node, 0, out);
  return out;
}

// The children of the root, each at depth 0, then any artifacts and warnings.
inline std::string dump(const AssemblyResult& result) {
  // The root itself is not printed. Its children start at depth 0, so a top-level node has no
  // indent.
  std::string out;
  for (const model::DocumentNode& child : result.root.children)
    dump_node(child, 0, out);
  for (const model::DocumentNode& artifact : result.artifacts) {
    // The prefix sits on the same line as the artifact's own node; any children of the artifact
    // follow indented below it.
    out += "artifact ";
    dump_node(artifact, 0, out);
  }
  for (const model::Warning& warning : result.warnings)
    out += "warning " + model::to_string(warning) + "\n";
  return out;
}

inline AssemblyResult assemble(std::vector<engine::PageFlush> pages,
                               engine::StructureConfig config = {}) {
  // The config defaults to a value-initialized StructureConfig, so most tests pass only pages.
  Assembler assembler(config);
  for (const engine::PageFlush& flush : pages)
    assembler.process_page(flush);
  return std::move(assembler).finish();
}

}  // namespace kivo::structure::assembler::testing
