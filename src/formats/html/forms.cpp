/*
 * Turns form elements into flow blocks. Labels, textareas and text-bearing inputs become paragraph
 * blocks, and a select is walked as an unordered list so that its options become indented list
 * items. Each emitter takes a y only when it has text to show, so empty controls leave no gap in
 * the flow.
 */
#include "formats/html/forms.hpp"

#include <iterator>
#include <utility>

#include "formats/html/blocks.hpp"
#include "formats/html/text_collect.hpp"
#include "formats/html/walker.hpp"
#include "model/ascii_case.hpp"
#include "model/number_text.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::html {
namespace {

// Input types whose value is not text a reader sees.
bool has_no_text(std::string_view type) {
  static constexpr std::string_view kTypes[] = {"checkbox", "radio",  "file",  "image",
                                                "hidden",   "submit", "reset", "button"};
  for (std::string_view name : kTypes)
    if (type == name)
      return true;
  return false;
}

std::string input_text(const Node& input) {
  // A missing type counts as text; the type is lowered first, so "CheckBox" also shows nothing.
  const std::string type = model::ascii_lower(attribute(input, "type").value_or("text"));
  if (has_no_text(type))
    return {};
  auto text = attribute(input, "value");
  // An empty value falls back to the placeholder: value='' with placeholder='Name' gives "Name".
  if (!text || text->empty())
    text = attribute(input, "placeholder");
  if (!text)
    return {};
  return std::string(model::trim(*text));
}

}  // namespace

void emit_paragraph_block(std::string text, const RenderContext& context, WalkState& state,
                          std::vector<model::Primitive>& primitives) {
  BlockStyle style;
  style.hint = model::SemanticHint::from_format(model::HintKind::Paragraph{});
  // The y must be taken before emitting, because emit_text_with_hint expects the flow to have
  // advanced already.
  style.y = take_block_y(state);
  emit_text_with_hint(std::move(text), context, state, primitives, std::move(style));
}

void emit_label(const Node& element, const RenderContext& context, WalkState& state,
                std::vector<model::Primitive>& primitives) {
  BlockText collected = collect_block_text(element, context);
  if (collected.text.empty())
    return;
  emit_paragraph_block(std::move(collected.text), context, state, primitives);
  // The paragraph just emitted is the last primitive, so its links follow its Paragraph hint.
  std::move(collected.links.begin(), collected.links.end(),
            std::back_inserter(primitives.back().hints));
}

void emit_form_control(const Node& element, const RenderContext& context, WalkState& state,
                       std::vector<model::Primitive>& primitives) {
  std::string text;
  if (tag_of(element) == GUMBO_TAG_TEXTAREA)
    text = std::string(model::trim(collect_text_content(element, context)));
  else
    text = input_text(element);
  if (!text.empty())
    emit_paragraph_block(std::move(text), context, state, primitives);
}

void walk_select(const Node& element, const RenderContext& context, WalkState& state,
                 std::vector<model::Primitive>& primitives, std::vector<model::Warning>& warnings) {
  // The frame's depth is the current stack size, saturated to fit uint8_t. It is popped after the
  // children so that later siblings are not indented.
  state.list_stack.push_back(
      ListFrame{false, model::saturating_narrow<std::uint8_t>(state.list_stack.size())});
  walk_children(element, context, state, primitives, warnings);
  state.list_stack.pop_back();
}

void emit_option(const Node& element, const RenderContext& context, WalkState& state,
                 std::vector<model::Primitive>& primitives) {
  std::string text = collect_text_content(element, context);
  if (text.empty())
    return;
  // An option outside any select uses a default frame.
  const ListFrame frame = state.list_stack.empty() ? ListFrame{} : state.list_stack.back();
  BlockStyle style;
  style.hint =
      model::SemanticHint::from_format(model::HintKind::ListItem{frame.depth, frame.ordered, {}});
  // The indent grows 0.03 per depth: depth 0 gives x 0.03 and width 0.97, and depth 1 gives x 0.06
  // and width 0.94.
  style.x = static_cast<float>(frame.depth + 1) * 0.03f;
  style.width = 1.0f - style.x;
  style.y = take_block_y(state);
  emit_text_with_hint(std::move(text), context, state, primitives, std::move(style));
}

}  // namespace kivo::formats::html
