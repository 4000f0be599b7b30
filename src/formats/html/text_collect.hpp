#pragma once
// Gathering the text of a block from a DOM subtree, and the direction of an emitted text. The
// collectors walk with an explicit stack, so subtrees of any depth cost heap, not call stack.

#include <string>
#include <string_view>
#include <utility>

#include "formats/html/dom.hpp"
#include "formats/html/types.hpp"
#include "model/primitives.hpp"
#include "model/provenance.hpp"

namespace kivo::formats::html {

// Appends text under a white-space mode, remembering whether the last thing appended was a
// collapsed space or a line break.
struct TextCollector {
  std::string text{};
  bool last_was_space = false;
  bool last_was_newline = false;

  void push_text(std::string_view chunk, WhitespaceMode mode);
  // One space between the text of two block-level elements, unless the text is empty, already
  // ends in a space or line break, or `mode` preserves white space as written.
  void push_separator(WhitespaceMode mode);
  // "\n" unless the text already ends with one; the same in every mode.
  void push_line_break();
};

// The whole text of a block element: skipped, hidden, list, table, details and role-bearing
// descendants are left out; `br` is a line break. NFC; trimmed unless the mode is Preserve.
[[nodiscard]] std::string collect_text_content(const Node& element, const RenderContext& context);

// The whole text of a table cell: as collect_text_content, but lists, tables, details and
// role-bearing elements nested in the cell contribute their text in document order.
[[nodiscard]] std::string collect_cell_text_content(const Node& element,
                                                    const RenderContext& context);

// The inline text of a generic container: every block-level, container or role-bearing child is
// left out, since the walk emits those on their own. NFC; trimmed unless the mode is Preserve.
[[nodiscard]] std::string collect_immediate_inline_text_content(const Node& element,
                                                                WhitespaceMode mode);

// The direction of a text emitted under `context`: TTB stays; under dir="auto" the letters decide
// (RTL, LTR or BiDi, estimated); otherwise the context's direction and origin.
[[nodiscard]] std::pair<model::TextDirection, model::ValueOrigin> resolve_text_direction(
    const RenderContext& context, std::string_view text);

// Elements that collect_text_content leaves out of a block's text to be walked on their own: lists,
// tables, details and role-bearing elements.
[[nodiscard]] bool is_left_out_of_block_text(const Node& element);

// Elements never read for content: scripts, styles, embedded objects, metadata.
[[nodiscard]] bool is_skipped_element(const Node& element) noexcept;

}  // namespace kivo::formats::html
