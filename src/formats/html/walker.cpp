/*
 * Walks a parsed DOM and turns its elements into primitives and warnings, with one WalkState
 * shared across the whole document. walk_node bounds the depth and hands each element to
 * walk_element, which drops skipped elements, derives the element's render context, sends
 * role-bearing elements to the structure handlers, and otherwise dispatches by tag or falls back
 * to a generic walk. The text emitters gather an element's text, and walk_left_out then walks the
 * parts that text left out. Images reached this way may take a Link hint from an enclosing link
 * through ImageLinks. Every nested walk goes back through walk_node, so the depth limit covers the
 * whole recursion.
 */
#include "formats/html/walker.hpp"

#include <string>

#include "formats/html/blocks.hpp"
#include "formats/html/fallbacks.hpp"
#include "formats/html/forms.hpp"
#include "formats/html/render.hpp"
#include "formats/html/runs.hpp"
#include "formats/html/structure.hpp"
#include "formats/html/structures.hpp"
#include "formats/html/text_collect.hpp"
#include "model/str_cat.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::html {
namespace {

// Only the first overflow is reported. depth_warned stays set for the rest of the walk, so a
// document with many branches that are too deep still gives one warning.
void warn_depth_once(WalkState& state, std::vector<model::Warning>& warnings) {
  if (state.depth_warned)
    return;
  state.depth_warned = true;
  warnings.push_back(
      model::Warning{model::str_cat("HTML DOM depth exceeded ", std::to_string(kMaxWalkDepth),
                                    " levels; deeper content was truncated"),
                     0u, model::WarningKind::TruncatedContent});
}

void walk_section(const Node& element, const RenderContext& context, WalkState& state,
                  std::vector<model::Primitive>& primitives,
                  std::vector<model::Warning>& warnings) {
  // The end marker follows the text runs so that everything the section emits falls between the
  // start and end primitives.
  emit_section_start(element, state, primitives);
  // Text set straight into a section (an article's date or byline) is kept in its place.
  walk_text_runs(element, context, state, primitives, warnings);
  emit_section_end(state, primitives);
}

// A container (or an element with a text role) emits its text in runs around the children that
// are emitted on their own; any other element without a handler only has its children walked.
void walk_generic(const Node& element, const RenderContext& context, WalkState& state,
                  std::vector<model::Primitive>& primitives,
                  std::vector<model::Warning>& warnings) {
  if (should_emit_generic_text_container(element))
    walk_text_runs(element, context, state, primitives, warnings);
  else
    walk_children(element, context, state, primitives, warnings);
}

// Tag dispatch; false when the element has no handler of its own.
bool dispatch_by_tag(const Node& element, const RenderContext& context, WalkState& state,
                     std::vector<model::Primitive>& primitives,
                     std::vector<model::Warning>& warnings) {
  // Cases that `break` are text emitters and fall through to walk_left_out below. Cases that
  // `return true` either walk their own children or need nothing further.
  switch (const GumboTag tag = tag_of(element)) {
    case GUMBO_TAG_A: emit_link(element, context, state, primitives); break;
    case GUMBO_TAG_P: emit_paragraph(element, context, state, primitives); break;
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
      // The level depends on GUMBO_TAG_H1 to H6 being consecutive, so that H3 gives 1 + 2 = 3.
      emit_heading(element, context, state, primitives,
                   static_cast<std::uint8_t>(1 + (tag - GUMBO_TAG_H1)));
      break;
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
      walk_list_container(element, context, state, primitives, warnings, tag == GUMBO_TAG_OL);
      return true;
    case GUMBO_TAG_LI: walk_list_item(element, context, state, primitives, warnings); return true;
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DETAILS:
      walk_children(element, context, state, primitives, warnings);
      return true;
    case GUMBO_TAG_DT: emit_definition_term(element, context, state, primitives); break;
    case GUMBO_TAG_DD: emit_definition_detail(element, context, state, primitives); break;
    case GUMBO_TAG_TABLE:
      walk_table_container(element, context, state, primitives, warnings);
      return true;
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TFOOT:
      walk_table_row_group(element, context, state, primitives, warnings, tag == GUMBO_TAG_THEAD);
      return true;
    case GUMBO_TAG_TR: walk_table_row(element, context, state, primitives, warnings); return true;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
      walk_table_cell(element, context, state, primitives, warnings, tag == GUMBO_TAG_TH);
      return true;
    case GUMBO_TAG_CAPTION: walk_table_caption(element, context, state, primitives); break;
    // No primitive is emitted; the next block is only moved down by one block height.
    case GUMBO_TAG_HR: state.y += state.step; return true;
    case GUMBO_TAG_PRE: emit_code_block(element, context, state, primitives); break;
    case GUMBO_TAG_IMG: emit_image(element, state, primitives); return true;
    case GUMBO_TAG_BLOCKQUOTE: emit_blockquote(element, context, state, primitives); break;
    case GUMBO_TAG_SUMMARY: emit_summary(element, context, state, primitives); break;
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_SECTION:
      walk_section(element, context, state, primitives, warnings);
      return true;
    case GUMBO_TAG_LABEL:
    case GUMBO_TAG_BUTTON: emit_label(element, context, state, primitives); break;
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_TEXTAREA: emit_form_control(element, context, state, primitives); return true;
    case GUMBO_TAG_SELECT: walk_select(element, context, state, primitives, warnings); return true;
    case GUMBO_TAG_OPTION: emit_option(element, context, state, primitives); break;
    // An unhandled tag goes to walk_generic in walk_element.
    default: return false;
  }
  // The text emitters above: what their text left out is walked on its own.
  walk_left_out(element, context, state, primitives, warnings);
  return true;
}

void walk_element(const Node& element, const RenderContext& parent, WalkState& state,
                  std::vector<model::Primitive>& primitives,
                  std::vector<model::Warning>& warnings) {
  // A skipped element is dropped together with its whole subtree.
  if (is_skipped_element(element))
    return;
  const auto context = derive_render_context(element, parent, state, warnings);
  // An empty context also drops the element and everything below it.
  if (!context)
    return;
  const RoleInfo role = structural_role(element);
  // A structural role takes precedence over the tag, so a role-bearing `p` or `table` is handled
  // by its role and not by its tag handler.
  if (role.role != StructureRole::None) {
    report_structure_inference_if_needed(element, state, warnings);
    handle_structure_role(role, element, *context, state, primitives, warnings);
    return;
  }
  if (!dispatch_by_tag(element, *context, state, primitives, warnings))
    walk_generic(element, *context, state, primitives, warnings);
}

}  // namespace

void walk_dom(const HtmlTree& tree, std::vector<model::Primitive>& primitives,
              std::vector<model::Warning>& warnings) {
  // One state per document, so emission order, the vertical position and the sets of reported
  // messages carry across every element.
  WalkState state;
  walk_node(tree.root(), root_render_context(), state, primitives, warnings);
}

void walk_node(const Node& element, const RenderContext& parent, WalkState& state,
               std::vector<model::Primitive>& primitives, std::vector<model::Warning>& warnings) {
  // The check comes before the increment, so the elements already being walked never number more
  // than kMaxWalkDepth. Recursion always passes through here, which bounds the call-stack depth.
  if (state.depth >= kMaxWalkDepth) {
    warn_depth_once(state, warnings);
    return;
  }
  // The depth is restored afterwards, so it counts only the elements on the current call path, not
  // every element walked.
  ++state.depth;
  walk_element(element, parent, state, primitives, warnings);
  --state.depth;
}

void walk_left_out(const Node& element, const RenderContext& context, WalkState& state,
                   std::vector<model::Primitive>& primitives,
                   std::vector<model::Warning>& warnings) {
  // One ImageLinks for the whole element, so a link's hint goes to only one of its images, even
  // across several images.
  ImageLinks image_links;
  for_each_visible_element_below(element, [&](const Node& child, const Node* link) {
    const bool image = tag_of(child) == GUMBO_TAG_IMG;
    // Returning false makes the traversal descend into this child. Returning true marks the child
    // as handled, and its subtree is not visited again here.
    if (!image && !is_left_out_of_block_text(child))
      return false;
    const std::size_t before = primitives.size();
    walk_node(child, context, state, primitives, warnings);
    // A grown primitive list means the image emitted something, and that last primitive is the one
    // that receives the hint.
    if (image && primitives.size() > before) {
      if (auto hint = image_links.take(link, child))
        primitives.back().hints.push_back(std::move(*hint));
    }
    return true;
  });
}

std::optional<model::SemanticHint> ImageLinks::take(const Node* link, const Node& image) {
  if (link == nullptr)
    return std::nullopt;
  // Meeting a different link resets the state, so whether the link has words is computed once per
  // link and not once per image.
  if (link != link_) {
    link_ = link;
    wordless_ = !has_visible_words(*link);
    given_ = false;
  }
  // A link with words gives its hint to its text, and only one image per link receives it.
  if (!wordless_ || given_)
    return std::nullopt;
  const auto alt = attribute(image, "alt");
  // A missing or blank alt gets nothing and leaves `given_` false, so a later image of the same
  // link can still take the hint.
  if (!alt || model::is_blank(*alt))
    return std::nullopt;
  given_ = true;
  return model::SemanticHint::from_format(model::HintKind::Link{
      std::string(attribute(*link, "href").value_or("")), collapsed_words(*alt)});
}

void for_each_visible_element_below(
    const Node& root, const std::function<bool(const Node& element, const Node* link)>& take) {
  struct Level {
    std::span<Node* const> siblings;
    const Node* link;  // the innermost link around them
  };
  // Only an `a` with an href counts as a link; other elements pass on the link around them.
  const auto link_of = [](const Node& element, const Node* outer) -> const Node* {
    return tag_of(element) == GUMBO_TAG_A && attribute(element, "href") ? &element : outer;
  };
  // The root's own link is included, so the descendants of a linked root see it as their link.
  std::vector<Level> stack{{children_of(root), link_of(root, nullptr)}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.siblings.empty()) {
      stack.pop_back();
      continue;
    }
    const Node& child = *level.siblings.front();
    // The span is advanced and the link copied before any push_back, because pushing may
    // reallocate the stack and leave `level` dangling.
    level.siblings = level.siblings.subspan(1);
    const Node* link = level.link;
    // Text nodes, and skipped or hidden elements, are passed over together with everything below
    // them.
    if (!is_element(child) || is_skipped_element(child) || is_hidden_element(child))
      continue;
    if (!take(child, link))
      stack.push_back({children_of(child), link_of(child, link)});  // invalidates `level`
  }
}

void walk_children(const Node& element, const RenderContext& context, WalkState& state,
                   std::vector<model::Primitive>& primitives,
                   std::vector<model::Warning>& warnings) {
  // Text children are ignored here, and each element child goes through walk_node, so the depth
  // limit applies to it.
  for (const Node* child : children_of(element))
    if (is_element(*child))
      walk_node(*child, context, state, primitives, warnings);
}

}  // namespace kivo::formats::html
