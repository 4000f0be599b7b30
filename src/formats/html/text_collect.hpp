#pragma once
// Gathering the text of a block from a DOM subtree, and the direction of an emitted text. The
// collectors walk with an explicit stack, so subtrees of any depth cost heap, not call stack.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/html/dom.hpp"
#include "formats/html/types.hpp"
#include "model/hints.hpp"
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

// A block's text with the links met in it.
struct BlockText {
  std::string text{};
  // One format-derived Link hint per link with visible words, in document order: the `href` as
  // written and the link's own words as anchor text.
  std::vector<model::SemanticHint> links{};
};

// Gathers one block's text and the links in it. A link's anchor text is the text pushed between
// open_link and close_link, white space collapsed; a link without words gives no hint here (a link
// of only images gives its hint to an image, see ImageLinks).
class BlockTextBuilder {
 public:
  void push_text(std::string_view chunk, WhitespaceMode mode) { collector_.push_text(chunk, mode); }
  void push_separator(WhitespaceMode mode) { collector_.push_separator(mode); }
  void push_line_break() { collector_.push_line_break(); }
  void open_link(std::string_view href);
  void close_link();
  // The text (NFC; trimmed unless `mode` is Preserve) and its links; the builder starts over.
  [[nodiscard]] BlockText take(WhitespaceMode mode);

 private:
  struct PendingLink {
    std::string href;
    std::size_t start = 0;  // where its text starts in the collected text
    std::string anchor;     // set when it closes
  };
  TextCollector collector_;
  std::vector<PendingLink> links_;  // in the order they opened
  std::vector<std::size_t> open_;   // indexes into links_, innermost last
};

// The whole text of a block element: skipped, hidden, list, table, details and role-bearing
// descendants are left out; `br` is a line break. NFC; trimmed unless the mode is Preserve.
[[nodiscard]] std::string collect_text_content(const Node& element, const RenderContext& context);
// The same text with the links of the `a` elements that lie in it.
[[nodiscard]] BlockText collect_block_text(const Node& element, const RenderContext& context);

// The whole text of a table cell: as collect_text_content, but lists, tables, details and
// role-bearing elements nested in the cell contribute their text in document order.
[[nodiscard]] std::string collect_cell_text_content(const Node& element,
                                                    const RenderContext& context);
// The same text with its links.
[[nodiscard]] BlockText collect_cell_text(const Node& element, const RenderContext& context);

// The inline text of a generic container: every block-level, container or role-bearing child is
// left out, since the walk emits those on their own. NFC; trimmed unless the mode is Preserve.
[[nodiscard]] std::string collect_immediate_inline_text_content(const Node& element,
                                                                WhitespaceMode mode);

// The direction of a text emitted under `context`: TTB stays; under dir="auto" the letters decide
// (RTL, LTR or BiDi, estimated); otherwise the context's direction and origin.
[[nodiscard]] std::pair<model::TextDirection, model::ValueOrigin> resolve_text_direction(
    const RenderContext& context, std::string_view text);

// The text in NFC with every run of white space made one space, trimmed: the words of an anchor.
[[nodiscard]] std::string collapsed_words(std::string_view text);

// True when the element's subtree holds a visible word (lists and tables included).
[[nodiscard]] bool has_visible_words(const Node& element);

// Elements that collect_text_content leaves out of a block's text to be walked on their own: lists,
// tables, details and role-bearing elements.
[[nodiscard]] bool is_left_out_of_block_text(const Node& element);

// Elements that collect_immediate_inline_text_content leaves out of a container's inline text:
// blocks, lists, tables, links, images, form controls, containers and role-bearing elements.
[[nodiscard]] bool is_left_out_of_inline_text(const Node& element);

// Elements that start a new line in a browser (and the items of a list box): text on both sides of
// them is separated.
[[nodiscard]] bool is_block_level(GumboTag tag) noexcept;

// Elements never read for content: scripts, styles, embedded objects, metadata.
[[nodiscard]] bool is_skipped_element(const Node& element) noexcept;

}  // namespace kivo::formats::html
