#pragma once
// Text blocks, images and section markers on the synthetic vertical flow: every block is the full
// page width (or an indented part of it), `step` high, below the previous one on page 0.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/html/dom.hpp"
#include "formats/html/fallbacks.hpp"
#include "formats/html/types.hpp"
#include "model/hints.hpp"
#include "model/primitives.hpp"

namespace kivo::formats::html {

// How one text block looks: font, box and its hints.
struct BlockStyle {
  std::string font_name{};  // empty, or "monospace" for code
  model::SemanticHint hint{};
  std::vector<model::SemanticHint> more_hints{};  // after `hint`: a header cell's place, links
  float x = 0.0f;                                 // page fractions
  float y = 0.0f;
  float width = 1.0f;
  float height = 0.02f;
  float font_size = 11.0f;  // points
  bool bold = false;
  bool italic = false;
};

// Emits one Text primitive with the style's box; the caller has already advanced `state.y`.
void emit_text_with_hint(std::string text, const RenderContext& context, WalkState& state,
                         std::vector<model::Primitive>& primitives, BlockStyle style);

// Takes the current y for a block and moves the flow down by one step.
[[nodiscard]] float take_block_y(WalkState& state);

// The element emitters: each collects the element's text and emits one block unless it is empty;
// the block carries a Link hint for each link in that text. None of them walks the element's
// children.
void emit_heading(const Node& element, const RenderContext& context, WalkState& state,
                  std::vector<model::Primitive>& primitives, std::uint8_t level);
void emit_paragraph(const Node& element, const RenderContext& context, WalkState& state,
                    std::vector<model::Primitive>& primitives);
void emit_summary(const Node& element, const RenderContext& context, WalkState& state,
                  std::vector<model::Primitive>& primitives);
void emit_blockquote(const Node& element, const RenderContext& context, WalkState& state,
                     std::vector<model::Primitive>& primitives);
void emit_code_block(const Node& element, const RenderContext& context, WalkState& state,
                     std::vector<model::Primitive>& primitives);
void emit_definition_term(const Node& element, const RenderContext& context, WalkState& state,
                          std::vector<model::Primitive>& primitives);
void emit_definition_detail(const Node& element, const RenderContext& context, WalkState& state,
                            std::vector<model::Primitive>& primitives);
// A Link hint carrying `href` as written when the attribute is present; no hint without it.
void emit_link(const Node& element, const RenderContext& context, WalkState& state,
               std::vector<model::Primitive>& primitives);
// An Image primitive with empty data and the `alt` text; the source is never read.
void emit_image(const Node& element, WalkState& state, std::vector<model::Primitive>& primitives);
// Empty markers around an article or section; the start advances y, the end does not.
void emit_section_start(const Node& element, WalkState& state,
                        std::vector<model::Primitive>& primitives);
void emit_section_end(WalkState& state, std::vector<model::Primitive>& primitives);

// Emits an already collected, non-empty text with the style of `semantics`, and after its own
// hint the Link hints of the links in it.
void emit_fallback_text_block(std::string text, const RenderContext& context, WalkState& state,
                              std::vector<model::Primitive>& primitives,
                              FallbackSemantics semantics,
                              std::vector<model::SemanticHint> links = {});

}  // namespace kivo::formats::html
