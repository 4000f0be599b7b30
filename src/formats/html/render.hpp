#pragma once
// The presentation the HTML reader honours: the `lang`, `dir` and `hidden` attributes and a small
// subset of inline `style` declarations. Everything else in a style attribute is ignored, and
// layout-changing CSS is reported once per decode, never applied.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/html/dom.hpp"
#include "formats/html/types.hpp"
#include "model/warning.hpp"

namespace kivo::formats::html {

// Calls `visit(name, value)` for each `name: value` piece of a style attribute, in written order;
// both trimmed of white space and ASCII lower-cased, the value without a trailing "!important".
// Pieces without a colon are skipped.
void for_each_style_declaration(
    std::string_view style, const std::function<void(std::string_view, std::string_view)>& visit);

// True for a `hidden` attribute or a style with display:none, visibility:hidden or collapse, or
// content-visibility:hidden; and for a `dialog` without `open` and a `datalist`, never shown.
[[nodiscard]] bool is_hidden_element(const Node& element);

// `pre` preserves; otherwise each white-space declaration in turn may change `inherited`.
[[nodiscard]] WhitespaceMode derive_whitespace_mode(const Node& element, WhitespaceMode inherited);

// The element's context from its parent's, or none when the element is hidden. Unsupported `dir`
// values and layout CSS are reported through report_render_limitation.
[[nodiscard]] std::optional<RenderContext> derive_render_context(
    const Node& element, const RenderContext& parent, WalkState& state,
    std::vector<model::Warning>& warnings);

// The context of the root element: no language, LTR with a synthetic origin, collapsed white space.
[[nodiscard]] RenderContext root_render_context();

// An UnsupportedElement warning on page 0, once per key per walk; the first message for a key wins.
void report_render_limitation(WalkState& state, std::vector<model::Warning>& warnings,
                              std::string key, std::string message);
// The same with kind HeuristicInference and its own set of keys.
void report_heuristic_inference(WalkState& state, std::vector<model::Warning>& warnings,
                                std::string key, std::string message);

}  // namespace kivo::formats::html
