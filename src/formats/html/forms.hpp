#pragma once
// Form controls as text: labels and buttons, input values or placeholders, textareas, and the
// options of a select as the items of a list.

#include <string>
#include <vector>

#include "formats/html/dom.hpp"
#include "formats/html/types.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::html {

// A Paragraph block of `text` at the next row of the flow.
void emit_paragraph_block(std::string text, const RenderContext& context, WalkState& state,
                          std::vector<model::Primitive>& primitives);
// `label` and `button`: their text, with its links; children are not walked.
void emit_label(const Node& element, const RenderContext& context, WalkState& state,
                std::vector<model::Primitive>& primitives);
// `textarea`: its trimmed text; `input`: its value or placeholder unless its type has no text.
void emit_form_control(const Node& element, const RenderContext& context, WalkState& state,
                       std::vector<model::Primitive>& primitives);
// `select`: a list frame around its options.
void walk_select(const Node& element, const RenderContext& context, WalkState& state,
                 std::vector<model::Primitive>& primitives, std::vector<model::Warning>& warnings);
// `option`: a list item of the innermost list or select.
void emit_option(const Node& element, const RenderContext& context, WalkState& state,
                 std::vector<model::Primitive>& primitives);

}  // namespace kivo::formats::html
