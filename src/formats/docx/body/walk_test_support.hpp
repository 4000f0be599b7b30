/*
 * Runs parse_body_xml over inline XML with package maps that are empty by default and turns what
 * it produces into strings that tests compare. walk_body wraps a body fragment in a document with
 * the main WordprocessingML namespace. walk_xml passes the flow position in and hands back the
 * page, y and emission counter after the walk, with the parser's stopped-on-error result. describe
 * shows each primitive's page, y rounded to two decimals, its text or image alt text, and every
 * hint, and tests compare these strings.
 */
#pragma once
// Test support: runs the body walk over a story written inline and describes what it produced in
// short texts. Included only by *_test.cpp.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "formats/docx/body/events.hpp"
#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::docx::body::testing {

// Defaults to empty style, numbering, relationship and media maps, the body story, and the top of
// page 0.
struct WalkInputs {
  types::StyleMap styles;
  types::NumberingMap numbering;
  types::RelationshipMap relationships;
  types::MediaMap media;
  StoryKind story = StoryKind::Body;
  uint32_t page = 0;
  float y = 0.0f;
};

// `page`, `y` and `emission_counter` are the values after the walk, not the starting ones.
struct WalkOutput {
  std::vector<model::Primitive> primitives;
  std::vector<model::Warning> warnings;
  uint32_t page = 0;
  float y = 0.0f;
  uint64_t emission_counter = 0;
  bool stopped_on_error = false;
};

// `inner` inside <w:document><w:body> ... </w:body></w:document>.
inline std::string document_xml(std::string_view inner) {
  return model::str_cat(
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)",
      "<w:body>", inner, "</w:body></w:document>");
}

inline WalkOutput walk_xml(std::string_view xml, const WalkInputs& inputs = {}) {
  WalkOutput out;
  out.page = inputs.page;
  out.y = inputs.y;
  // The XML text is passed unchanged as raw bytes.
  const auto* data = reinterpret_cast<const std::byte*>(xml.data());
  model::Chunked<model::Primitive> primitives;
  // Whatever parse_body_xml returns is kept as `stopped_on_error`; the primitives made before it
  // stopped are still returned.
  out.stopped_on_error =
      parse_body_xml(std::span<const std::byte>(data, xml.size()), inputs.styles, inputs.numbering,
                     inputs.relationships, inputs.media, primitives, out.emission_counter, out.page,
                     out.y, out.warnings, inputs.story);
  // Moves the chunked output into one plain vector so tests can index it and compare it whole.
  out.primitives = std::move(primitives).take();
  return out;
}

inline WalkOutput walk_body(std::string_view inner, const WalkInputs& inputs = {}) {
  return walk_xml(document_xml(inner), inputs);
}

// Like the model's display text, with the spans of table cells and the words of links shown.
inline std::string hint_text(const model::SemanticHint& hint) {
  // A link with anchor text shows both URL and words; one without falls through to the model's
  // display text.
  if (const auto* link = hint.kind.get_if<model::HintKind::Link>();
      link != nullptr && !link->anchor_text().empty())
    return model::str_cat("Link(", link->url(), "|", link->anchor_text(), ")");
  // Shows the spans as rowspan x colspan, so a vertical merge over three rows prints Td(0,0,3x1).
  if (const auto* cell = hint.kind.get_if<model::HintKind::TableCell>()) {
    return model::str_cat("Td(", std::to_string(cell->row), ",", std::to_string(cell->col), ",",
                          std::to_string(cell->rowspan), "x", std::to_string(cell->colspan), ")");
  }
  return model::to_string(hint.kind);
}

inline std::string fixed2(float value) {
  char buffer[32];
  // Two decimals make y values stable to compare: 0.02f prints as "0.02".
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
  return buffer;
}

// "p0 y0.02 'text' H1 Para" for text, "p0 y0.10 img[alt] Link(u)" for images.
inline std::string describe(const model::Primitive& primitive) {
  std::string out =
      model::str_cat("p", std::to_string(primitive.page), " y", fixed2(primitive.bbox.y), " ");
  if (const auto* text = primitive.text()) {
    out += model::str_cat("'", text->content, "'");
  } else if (const auto* image = primitive.kind.get_if<model::PrimitiveKind::Image>()) {
    // An image without alt text shows "-", so "img[-]" means none was given.
    out += model::str_cat("img[", image->alt_text.value_or("-"), "]");
  }
  for (const model::SemanticHint& hint : primitive.hints)
    out += model::str_cat(" ", hint_text(hint));
  return out;
}

inline std::vector<std::string> describe_all(const std::vector<model::Primitive>& primitives) {
  std::vector<std::string> out;
  for (const model::Primitive& primitive : primitives)
    out.push_back(describe(primitive));
  return out;
}

inline std::vector<std::string> warning_texts(const std::vector<model::Warning>& warnings) {
  std::vector<std::string> out;
  for (const model::Warning& warning : warnings)
    out.push_back(model::to_string(warning));
  return out;
}

// A paragraph holding one run with `text`.
inline std::string para(std::string_view text, std::string_view properties = {}) {
  // The properties go into a w:pPr only when given; the run holds the text unchanged, so XML
  // special characters must already be escaped.
  return model::str_cat("<w:p>",
                        properties.empty() ? "" : model::str_cat("<w:pPr>", properties, "</w:pPr>"),
                        "<w:r><w:t>", text, "</w:t></w:r></w:p>");
}

}  // namespace kivo::formats::docx::body::testing
