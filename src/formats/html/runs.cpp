#include "formats/html/runs.hpp"

#include <cstdint>
#include <span>
#include <utility>

#include "formats/html/blocks.hpp"
#include "formats/html/fallbacks.hpp"
#include "formats/html/render.hpp"
#include "formats/html/structure.hpp"
#include "formats/html/text_collect.hpp"
#include "formats/html/walker.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::html {
namespace {

// Elements with a handler of their own that the inline collector does not already leave out.
bool has_own_handler(GumboTag tag) noexcept {
  switch (tag) {
    case GUMBO_TAG_HR:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR: return true;
    default: return false;
  }
}

bool starts_own_block(const Node& element) {
  return has_own_handler(tag_of(element)) || is_left_out_of_inline_text(element) ||
         semantic_role_from_attributes(element).has_value();
}

// A link that holds a block, a list, an image and the like is emitted on its own as one block.
bool link_holds_block(const Node& link) {
  bool holds = false;
  for_each_visible_element_below(link, [&](const Node& child, const Node*) {
    if (tag_of(child) == GUMBO_TAG_A || !starts_own_block(child))
      return false;
    holds = true;
    return true;
  });
  return holds;
}

}  // namespace

bool is_emitted_on_its_own(const Node& element) {
  if (tag_of(element) == GUMBO_TAG_A)
    return link_holds_block(element);
  return starts_own_block(element);
}

void walk_text_runs(const Node& element, const RenderContext& context, WalkState& state,
                    std::vector<model::Primitive>& primitives,
                    std::vector<model::Warning>& warnings, bool list) {
  const FallbackSemantics semantics = fallback_text_semantics(element);
  BlockTextBuilder run;
  const auto flush = [&] {
    BlockText text = run.take(context.whitespace);
    if (model::is_blank(text.text))
      return;
    report_generic_container_fallback_if_needed(element, semantics, state, warnings);
    emit_fallback_text_block(std::move(text.text), context, state, primitives, semantics,
                             std::move(text.links));
  };
  // One frame per element whose children are being read: the container, then the inline
  // elements entered below it, each with its own context.
  struct Frame {
    std::span<Node* const> children;
    RenderContext context;
    bool block = false;  // block-level: its text is kept apart from the text after it
    bool link = false;   // a link: its anchor text ends with the frame
  };
  std::vector<Frame> stack;
  stack.push_back({children_of(element), context, false, false});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.children.empty()) {
      const bool block = frame.block;
      if (frame.link)
        run.close_link();
      stack.pop_back();
      if (block && !stack.empty())
        run.push_separator(stack.back().context.whitespace);
      continue;
    }
    const Node& child = *frame.children.front();
    frame.children = frame.children.subspan(1);
    if (is_text(child)) {
      run.push_text(text_of(child), frame.context.whitespace);
      continue;
    }
    if (!is_element(child) || is_skipped_element(child))
      continue;
    if (is_emitted_on_its_own(child) ||
        (list && structural_role(child).role == StructureRole::ListItem)) {
      flush();
      // The inline elements between the container and the child count towards the depth limit,
      // as they would if the walk had gone through them one by one.
      const auto inline_levels = static_cast<std::uint32_t>(stack.size() - 1);
      state.depth += inline_levels;
      walk_node(child, frame.context, state, primitives, warnings);
      state.depth -= inline_levels;
      continue;
    }
    const GumboTag tag = tag_of(child);
    if (tag == GUMBO_TAG_BR) {
      if (!is_hidden_element(child))
        run.push_line_break();
      continue;
    }
    std::optional<RenderContext> child_context =
        derive_render_context(child, frame.context, state, warnings);
    if (!child_context)
      continue;  // hidden, with its subtree
    const bool block = is_block_level(tag);
    if (block)
      run.push_separator(frame.context.whitespace);
    const auto href = tag == GUMBO_TAG_A ? attribute(child, "href") : std::nullopt;
    if (href)
      run.open_link(*href);
    stack.push_back({children_of(child), std::move(*child_context), block, href.has_value()});
  }
  flush();
}

}  // namespace kivo::formats::html
