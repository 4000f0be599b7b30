/*
 * Gathers the visible text of an HTML element's subtree into one string, along with link anchors,
 * white-space handling and a guess at text direction. `collect` walks the children depth-first and
 * skips skipped or hidden elements and whatever its predicate excludes. It feeds text, separators
 * and line breaks to a BlockTextBuilder, whose TextCollector applies the white-space mode and
 * drops soft hyphens. Links opened during the walk record where their text starts and take their
 * anchor when closed. `take` closes any links left open, normalizes to NFC, trims unless
 * preserving, and resets the builder. The public entry points differ mainly in the predicate:
 * block text, inline text, or everything for cells.
 */
#include "formats/html/text_collect.hpp"

#include <unicode/uchar.h>

#include <vector>

#include "formats/html/fallbacks.hpp"
#include "formats/html/render.hpp"
#include "formats/html/structure.hpp"
#include "formats/xml_utils.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::html {
namespace {

// Only an a element with an href counts; the attribute's value is not looked at.
bool is_link(const Node& element) {
  return tag_of(element) == GUMBO_TAG_A && attribute(element, "href").has_value();
}

// Children that the whole-block collector leaves out (after the skipped and hidden ones). A link
// marked as a list item stays in the text it stands in, with its words and address.
bool excluded_from_block(const Node& element) {
  switch (tag_of(element)) {
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_DETAILS: return true;
    default: {
      const StructureRole role = structural_role(element).role;
      return role != StructureRole::None && !(role == StructureRole::ListItem && is_link(element));
    }
  }
}

// Children that the inline collector leaves out: every block, container and role-bearing element.
bool excluded_from_inline(const Node& element) {
  const GumboTag tag = tag_of(element);
  switch (tag) {
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_P:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_A:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_SUMMARY:
    // Form controls are emitted by their own handlers when the walk reaches them; taking their
    // text into the container's block as well would give it twice.
    case GUMBO_TAG_LABEL:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_TEXTAREA: return true;
    default:
      // Any other tag is left out when it is a generic container or carries a structural role.
      return is_generic_container(tag) || structural_role(element).role != StructureRole::None;
  }
}

}  // namespace

// Block-level tags make `collect` put a separator before the element's text and after it, so the
// words of neighbouring blocks do not run together. br is not listed here because it is handled as
// a line break.
bool is_block_level(GumboTag tag) noexcept {
  switch (tag) {
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_OPTION:  // an item of a list box: "<select><option>Red<option>Green" is two words
    case GUMBO_TAG_P:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_UL: return true;
    default: return false;
  }
}

namespace {

// Depth-first over the children of `element` with an explicit stack: each frame is one element
// whose children are being read, with the white-space mode in force inside it. The text of two
// block-level elements (two divs or paragraphs inside one list item) is kept apart by a space.
template <class Excluded>
BlockText collect(const Node& element, WhitespaceMode mode, Excluded excluded) {
  struct Frame {
    std::span<Node* const> children;
    WhitespaceMode mode = WhitespaceMode::Collapse;
    bool block = false;  // the element is block-level: separate the text after it
    bool link = false;   // the element is a link: its text ends with the frame
  };
  BlockTextBuilder builder;
  std::vector<Frame> stack;
  // A link that is a block of its own (a link marked as a list item) links all of its words.
  const bool whole_link = is_link(element);
  if (whole_link)
    builder.open_link(*attribute(element, "href"));
  // The root frame is not block-level, so no separator follows the element's own text; it is a
  // link frame only when the element itself is a link.
  stack.push_back({children_of(element), mode, false, whole_link});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    // A finished frame closes its link before popping, so the anchor takes every word written
    // inside the link. A block frame then adds a separator in its parent's white-space mode.
    if (frame.children.empty()) {
      const bool block = frame.block;
      if (frame.link)
        builder.close_link();
      stack.pop_back();
      if (block && !stack.empty())
        builder.push_separator(stack.back().mode);
      continue;
    }
    const Node& child = *frame.children.front();
    // Advancing the span before pushing a child makes the walk resume at the next sibling once the
    // child's frame is popped.
    frame.children = frame.children.subspan(1);
    if (is_text(child)) {
      builder.push_text(text_of(child), frame.mode);
      continue;
    }
    // Non-element nodes, skipped and hidden elements, and whatever the predicate excludes
    // contribute nothing, and neither do their descendants.
    if (!is_element(child) || is_skipped_element(child) || is_hidden_element(child) ||
        excluded(child))
      continue;
    const GumboTag tag = tag_of(child);
    if (tag == GUMBO_TAG_BR) {
      builder.push_line_break();
      continue;
    }
    const bool block = is_block_level(tag);
    // Example: <li><div>a</div><div>b</div></li> gives 'a', one separator, then 'b', i.e. 'a b'.
    // The separator before the second div is dropped because the first div's closing separator was
    // already written.
    if (block)
      builder.push_separator(frame.mode);
    const auto href = tag == GUMBO_TAG_A ? attribute(child, "href") : std::nullopt;
    if (href)
      builder.open_link(*href);
    // The child's white-space mode is derived from its parent's, so a mode set on an element holds
    // for the frames nested under it.
    const WhitespaceMode child_mode = derive_whitespace_mode(child, frame.mode);
    stack.push_back({children_of(child), child_mode, block, href.has_value()});  // invalidates
                                                                                 // `frame`
  }
  // Trimming depends on the mode passed for the root element, not on modes met inside it.
  return builder.take(mode);
}

bool is_rtl_char(char32_t ch) noexcept {
  // Code points in six fixed ranges count as right-to-left; nothing else does.
  return (ch >= 0x0590 && ch <= 0x05FF) || (ch >= 0x0600 && ch <= 0x06FF) ||
         (ch >= 0x0750 && ch <= 0x077F) || (ch >= 0x08A0 && ch <= 0x08FF) ||
         (ch >= 0xFB50 && ch <= 0xFDFF) || (ch >= 0xFE70 && ch <= 0xFEFF);
}

bool is_ltr_letter(char32_t ch) noexcept {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
    return true;
  // ASCII letters are checked directly; from 0xAA up, the Unicode Alphabetic property decides, and
  // no other code point below 0xAA counts.
  return ch >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(ch), UCHAR_ALPHABETIC);
}

}  // namespace

namespace {

// A soft hyphen (&shy;) marks where a word may break and is shown only when the line breaks
// there: the text reads the word whole ("Bundes&shy;verfassungs&shy;gericht").
constexpr char32_t kSoftHyphen = 0xAD;
constexpr std::string_view kSoftHyphenBytes = "\xC2\xAD";

// Appends `chunk` without its soft hyphens.
void append_shown(std::string_view chunk, std::string& out) {
  // Each pass copies the bytes before the next soft hyphen and drops the hyphen's two bytes, so
  // 'ab', hyphen, 'cd' becomes 'abcd'.
  for (std::size_t at = chunk.find(kSoftHyphenBytes); at != std::string_view::npos;
       at = chunk.find(kSoftHyphenBytes)) {
    out.append(chunk.substr(0, at));
    chunk.remove_prefix(at + kSoftHyphenBytes.size());
  }
  out.append(chunk);
}

}  // namespace

void TextCollector::push_text(std::string_view chunk, WhitespaceMode mode) {
  // Preserve mode keeps the chunk's bytes apart from soft hyphens. The space and newline flags
  // follow only the chunk's last byte, so a later separator knows how the chunk ended.
  if (mode == WhitespaceMode::Preserve) {
    if (chunk.empty())
      return;
    append_shown(chunk, text);
    const char last = chunk.back();
    last_was_space = last == ' ' || last == '\t';
    last_was_newline = last == '\r' || last == '\n';
    return;
  }
  std::size_t pos = 0;
  while (pos < chunk.size()) {
    // Other modes decode one UTF-8 character at a time and keep its bytes. A soft hyphen is
    // dropped without touching the flags, so the word around it stays whole.
    const model::DecodedChar decoded = model::decode_char(chunk, pos);
    const std::string_view bytes = chunk.substr(pos, decoded.length);
    pos += decoded.length;
    if (decoded.code_point == kSoftHyphen)
      continue;
    const bool space = model::is_white_space(decoded.code_point);
    // Collapse turns each run of white space, newlines included, into one space: 'a \n\t b'
    // becomes 'a b'.
    if (mode == WhitespaceMode::Collapse) {
      last_was_newline = false;
      if (space) {
        if (!last_was_space)
          text.push_back(' ');
        last_was_space = true;
      } else {
        text.append(bytes);
        last_was_space = false;
      }
    } else if (decoded.code_point == '\n' || decoded.code_point == '\r') {
      if (!last_was_newline)
        text.push_back('\n');
      last_was_newline = true;
      last_was_space = false;
    } else if (space) {
      if (!last_was_space)
        text.push_back(' ');
      last_was_space = true;
      last_was_newline = false;
    } else {
      text.append(bytes);
      last_was_space = false;
      last_was_newline = false;
    }
  }
}

void BlockTextBuilder::open_link(std::string_view href) {
  // open_ is a stack of indexes into links_ for links not yet closed; start is the byte offset
  // where the link's text begins.
  open_.push_back(links_.size());
  links_.push_back(PendingLink{std::string(href), collector_.text.size(), {}});
}

void BlockTextBuilder::close_link() {
  if (open_.empty())
    return;
  PendingLink& link = links_[open_.back()];
  open_.pop_back();
  // The anchor is the collapsed words written since the link opened; an enclosing link still open
  // will cover this text too.
  link.anchor = collapsed_words(std::string_view(collector_.text).substr(link.start));
}

BlockText BlockTextBuilder::take(WhitespaceMode mode) {
  // Links left open, such as the whole-element link, are closed first so their anchors are taken
  // before the text is normalized and reset.
  while (!open_.empty())
    close_link();
  BlockText out;
  out.text = xml_utils::to_nfc(collector_.text);
  // Anchors were taken before NFC and trimming; collapsed_words normalizes them on its own.
  if (mode != WhitespaceMode::Preserve)
    out.text = std::string(model::trim(out.text));
  for (PendingLink& link : links_) {
    // A link whose anchor has no words, e.g. one holding only images or white space, yields no
    // Link hint.
    if (!link.anchor.empty())
      out.links.push_back(model::SemanticHint::from_format(
          model::HintKind::Link{std::move(link.href), std::move(link.anchor)}));
  }
  // Resetting the collector and the links lets the builder start another block; open_ is already
  // empty from the loop above.
  collector_ = TextCollector{};
  links_.clear();
  return out;
}

void TextCollector::push_separator(WhitespaceMode mode) {
  // At most one space separates blocks. None is written at the start of the text, after a space or
  // newline already written, or in Preserve mode, where the source's own white space stands.
  if (mode == WhitespaceMode::Preserve || text.empty() || last_was_space || last_was_newline)
    return;
  text.push_back(' ');
  last_was_space = true;
}

void TextCollector::push_line_break() {
  // A break is never doubled: 'a<br><br>b' gives 'a\nb'. Clearing the space flag lets a space
  // after the break be written.
  if (text.empty() || text.back() != '\n')
    text.push_back('\n');
  last_was_space = false;
  last_was_newline = true;
}

// Elements with these tags are dropped, content and all, by every collector in this file.
bool is_skipped_element(const Node& element) noexcept {
  switch (tag_of(element)) {
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE: return true;
    default: return false;
  }
}

bool is_left_out_of_block_text(const Node& element) {
  return excluded_from_block(element);
}

// Normalizes to NFC, collapses white-space runs to single spaces and trims the ends: '  a \n b '
// gives 'a b'.
std::string collapsed_words(std::string_view text) {
  TextCollector collector;
  collector.push_text(xml_utils::to_nfc(text), WhitespaceMode::Collapse);
  return std::string(model::trim(collector.text));
}

bool has_visible_words(const Node& element) {
  // Nothing is excluded here, so words inside lists, tables or role-bearing children count as
  // visible too.
  return !model::is_blank(
      collect(element, WhitespaceMode::Collapse, [](const Node&) { return false; }).text);
}

bool is_left_out_of_inline_text(const Node& element) {
  return excluded_from_inline(element);
}

std::string collect_text_content(const Node& element, const RenderContext& context) {
  return collect_block_text(element, context).text;
}

BlockText collect_block_text(const Node& element, const RenderContext& context) {
  return collect(element, context.whitespace, excluded_from_block);
}

std::string collect_cell_text_content(const Node& element, const RenderContext& context) {
  return collect_cell_text(element, context).text;
}

BlockText collect_cell_text(const Node& element, const RenderContext& context) {
  // Cell text excludes nothing, so nested tables and lists join the cell's string in document
  // order.
  return collect(element, context.whitespace, [](const Node&) { return false; });
}

std::string collect_immediate_inline_text_content(const Node& element, WhitespaceMode mode) {
  // Keeps only the element's own inline text: blocks, containers, links, images, form controls and
  // role-bearing children below it are all left out.
  return collect(element, mode, excluded_from_inline).text;
}

std::pair<model::TextDirection, model::ValueOrigin> resolve_text_direction(
    const RenderContext& context, std::string_view text) {
  using model::TextDirection;
  // A top-to-bottom context direction wins even when the direction is auto.
  if (context.direction == TextDirection::Ttb)
    return {TextDirection::Ttb, context.direction_origin};
  // With dir auto, letters decide. Both kinds give BiDi and one kind gives that direction, each
  // marked Estimated. Empty text, or text with neither kind (digits, punctuation), keeps the
  // context's direction and origin.
  if (context.dir_auto && !text.empty()) {
    bool rtl = false;
    bool ltr = false;
    for (std::size_t pos = 0; pos < text.size();) {
      const model::DecodedChar decoded = model::decode_char(text, pos);
      pos += decoded.length;
      // A right-to-left code point is never also tested as a left-to-right letter, so it counts
      // for one side only.
      if (is_rtl_char(decoded.code_point))
        rtl = true;
      else if (is_ltr_letter(decoded.code_point))
        ltr = true;
    }
    const auto estimated = model::ValueOrigin::Estimated;
    if (rtl && ltr)
      return {TextDirection::BiDi, estimated};
    if (rtl)
      return {TextDirection::Rtl, estimated};
    if (ltr)
      return {TextDirection::Ltr, estimated};
  }
  return {context.direction, context.direction_origin};
}

}  // namespace kivo::formats::html
