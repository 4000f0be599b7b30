/*
 * Turns HTML block elements into model primitives laid out in one synthetic flow. Each emitter
 * picks a BlockStyle (hint, font, bold, italic, horizontal inset) and takes the next row through
 * take_block_y. It then passes the text to emit_text_with_hint, which fills a Text primitive and
 * stamps it with the next emission order. Every emitter shares WalkState: y advances by step per
 * row, and next_order counts every primitive, markers included. The order of calls therefore fixes
 * both positions and emission order.
 */
#include "formats/html/blocks.hpp"

#include <iterator>
#include <utility>

#include "formats/html/text_collect.hpp"

namespace kivo::formats::html {
namespace {

using model::HintKind;
using model::SemanticHint;

// Level 1 gets 24, stepping down to 12 at level 5; level 6 and any other value, 0 included, get
// 11.
float heading_font_size(std::uint8_t level) noexcept {
  switch (level) {
    case 1: return 24.0f;
    case 2: return 20.0f;
    case 3: return 16.0f;
    case 4: return 14.0f;
    case 5: return 12.0f;
    default: return 11.0f;
  }
}

// Apart from the hint, every field keeps the BlockStyle defaults.
BlockStyle style_with(HintKind kind) {
  BlockStyle style;
  style.hint = SemanticHint::from_format(std::move(kind));
  return style;
}

BlockStyle heading_style(std::uint8_t level) {
  BlockStyle style = style_with(HintKind::Heading{level});
  style.font_size = heading_font_size(level);
  style.bold = true;
  return style;
}

BlockStyle quote_style() {
  BlockStyle style = style_with(HintKind::BlockQuote{});
  // The quote starts 0.05 in and is 0.9 wide, so beside the full-width rows of 1.0 used by markers
  // and images it ends 0.05 short of the right edge.
  style.x = 0.05f;
  style.width = 0.9f;
  style.italic = true;
  return style;
}

BlockStyle code_style() {
  BlockStyle style = style_with(HintKind::CodeBlock{});
  style.font_name = "monospace";
  style.font_size = 10.0f;
  return style;
}

model::GeometryProvenance flow_geometry() {
  return {model::ValueOrigin::Synthetic, model::GeometrySpace::DomFlow};
}

// The common pattern of the element emitters: collect, skip when empty, take a row of the flow.
// The block carries one Link hint per link in its text.
void emit_collected(const Node& element, const RenderContext& context, WalkState& state,
                    std::vector<model::Primitive>& primitives, BlockStyle style) {
  BlockText collected = collect_block_text(element, context);
  // Empty text emits nothing and leaves y and the emission counter untouched, so empty elements
  // take no row.
  if (collected.text.empty())
    return;
  style.y = take_block_y(state);
  style.more_hints = std::move(collected.links);
  emit_text_with_hint(std::move(collected.text), context, state, primitives, std::move(style));
}

// An empty Text primitive carrying one marker hint, at the current y with no height.
void emit_marker(WalkState& state, std::vector<model::Primitive>& primitives, HintKind kind) {
  model::Primitive marker;
  model::PrimitiveKind::Text text;
  text.direction = model::TextDirection::Ltr;
  text.direction_origin = model::ValueOrigin::Synthetic;
  marker.kind = std::move(text);
  // The marker has zero height and does not advance y, so the next block starts at the same y.
  marker.bbox = {0.0f, state.y, 1.0f, 0.0f};
  marker.emission_order = state.next_order++;
  marker.geometry = flow_geometry();
  marker.hints.push_back(SemanticHint::from_format(std::move(kind)));
  primitives.push_back(std::move(marker));
}

}  // namespace

float take_block_y(WalkState& state) {
  // Returns the row's top and moves y one step down: with y at 3 and step at 1.5, it returns 3 and
  // leaves y at 4.5.
  const float y = state.y;
  state.y = y + state.step;
  return y;
}

void emit_text_with_hint(std::string text, const RenderContext& context, WalkState& state,
                         std::vector<model::Primitive>& primitives, BlockStyle style) {
  // The direction is worked out from the context and the text itself before the text is moved into
  // the payload.
  const auto [direction, direction_origin] = resolve_text_direction(context, text);
  model::PrimitiveKind::Text payload;
  payload.content = std::move(text);
  payload.font_name = std::move(style.font_name);
  payload.language = context.lang;
  payload.font_size = style.font_size;
  payload.bold = style.bold;
  payload.italic = style.italic;
  payload.direction = direction;
  payload.direction_origin = direction_origin;
  payload.language_origin = context.lang_origin;
  model::Primitive primitive;
  primitive.kind = std::move(payload);
  // The height is always one step, matching the advance made by take_block_y.
  primitive.bbox = {style.x, style.y, style.width, state.step};
  primitive.emission_order = state.next_order++;
  primitive.geometry = flow_geometry();
  primitive.hints.reserve(1 + style.more_hints.size());
  // The style's own hint comes first, followed by the link hints in their order.
  primitive.hints.push_back(std::move(style.hint));
  std::move(style.more_hints.begin(), style.more_hints.end(), std::back_inserter(primitive.hints));
  primitives.push_back(std::move(primitive));
}

void emit_heading(const Node& element, const RenderContext& context, WalkState& state,
                  std::vector<model::Primitive>& primitives, std::uint8_t level) {
  emit_collected(element, context, state, primitives, heading_style(level));
}

void emit_paragraph(const Node& element, const RenderContext& context, WalkState& state,
                    std::vector<model::Primitive>& primitives) {
  emit_collected(element, context, state, primitives, style_with(HintKind::Paragraph{}));
}

void emit_summary(const Node& element, const RenderContext& context, WalkState& state,
                  std::vector<model::Primitive>& primitives) {
  BlockStyle style = style_with(HintKind::Paragraph{});
  style.bold = true;
  emit_collected(element, context, state, primitives, std::move(style));
}

void emit_blockquote(const Node& element, const RenderContext& context, WalkState& state,
                     std::vector<model::Primitive>& primitives) {
  emit_collected(element, context, state, primitives, quote_style());
}

void emit_code_block(const Node& element, const RenderContext& context, WalkState& state,
                     std::vector<model::Primitive>& primitives) {
  emit_collected(element, context, state, primitives, code_style());
}

void emit_definition_term(const Node& element, const RenderContext& context, WalkState& state,
                          std::vector<model::Primitive>& primitives) {
  BlockStyle style = style_with(HintKind::ListItem{0, false, std::nullopt});
  style.bold = true;
  emit_collected(element, context, state, primitives, std::move(style));
}

void emit_definition_detail(const Node& element, const RenderContext& context, WalkState& state,
                            std::vector<model::Primitive>& primitives) {
  // The detail is one list level deeper than its term and is indented 0.03.
  BlockStyle style = style_with(HintKind::ListItem{1, false, std::nullopt});
  style.x = 0.03f;
  style.width = 0.97f;
  emit_collected(element, context, state, primitives, std::move(style));
}

void emit_link(const Node& element, const RenderContext& context, WalkState& state,
               std::vector<model::Primitive>& primitives) {
  std::string text = collect_text_content(element, context);
  if (text.empty())
    return;
  BlockStyle style;
  // The row is taken before the href check, so a link with text but no href still occupies a row.
  style.y = take_block_y(state);
  const auto href = attribute(element, "href");
  emit_text_with_hint(std::move(text), context, state, primitives, style);
  // The hint of the default BlockStyle is replaced: without href the primitive carries no hints,
  // and with one it carries exactly one Link hint.
  if (!href)
    primitives.back().hints.clear();
  else
    primitives.back().hints = {SemanticHint::from_format(HintKind::Link{std::string(*href)})};
}

void emit_image(const Node& element, WalkState& state, std::vector<model::Primitive>& primitives) {
  model::PrimitiveKind::Image image;
  if (const auto alt = attribute(element, "alt"))
    image.alt_text = std::string(*alt);
  image.format = model::ImageFormat::Unknown;
  model::Primitive primitive;
  primitive.kind = std::move(image);
  // The image takes a full-width row even without alt text, and its format is left Unknown.
  primitive.bbox = {0.0f, take_block_y(state), 1.0f, state.step};
  primitive.emission_order = state.next_order++;
  primitive.geometry = flow_geometry();
  primitives.push_back(std::move(primitive));
}

void emit_section_start(const Node& element, WalkState& state,
                        std::vector<model::Primitive>& primitives) {
  std::optional<std::string> title;
  if (const auto aria_label = attribute(element, "aria-label"))
    title = std::string(*aria_label);
  emit_marker(state, primitives, HintKind::SectionStart{std::move(title)});
  // Unlike the end marker, the start marker is followed by one row of space.
  state.y += state.step;
}

void emit_section_end(WalkState& state, std::vector<model::Primitive>& primitives) {
  emit_marker(state, primitives, HintKind::SectionEnd{});
}

void emit_fallback_text_block(std::string text, const RenderContext& context, WalkState& state,
                              std::vector<model::Primitive>& primitives,
                              FallbackSemantics semantics, std::vector<model::SemanticHint> links) {
  // Unlike emit_collected, this does not skip empty text; the caller's links become the extra
  // hints.
  BlockStyle style;
  switch (semantics.kind) {
    case FallbackSemantics::Kind::Paragraph: style = style_with(HintKind::Paragraph{}); break;
    case FallbackSemantics::Kind::Heading: style = heading_style(semantics.level); break;
    case FallbackSemantics::Kind::BlockQuote: style = quote_style(); break;
    case FallbackSemantics::Kind::CodeBlock: style = code_style(); break;
    case FallbackSemantics::Kind::Sidebar:
      style = style_with(HintKind::Sidebar{});
      // The sidebar is inset 0.03 on the left and is 0.94 wide.
      style.x = 0.03f;
      style.width = 0.94f;
      break;
  }
  style.y = take_block_y(state);
  style.more_hints = std::move(links);
  emit_text_with_hint(std::move(text), context, state, primitives, std::move(style));
}

}  // namespace kivo::formats::html
