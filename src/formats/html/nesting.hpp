#pragma once
// Bounds on block nesting, on formatting elements left open and on attributes per element, checked
// before the HTML parser runs.
//
// The parser's tree builder checks element scopes by walking its stack of open elements, so each
// block start tag costs time in proportion to the nesting depth: 100,000 nested <div>s take it a
// minute. The DOM walk reads only 128 levels anyway, so blocks nested deeper than kMaxBlockNesting,
// far beyond anything the walk would show, lose their start tags.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kivo::formats::html {

inline constexpr std::size_t kMaxBlockNesting = 1000;

// `html` without the start tags of block containers that stay open until their end tag (div,
// section, ul, blockquote, pre and the others) nested deeper than `max_depth`, and how many were
// dropped; none when nothing is dropped. The text inside them is kept; an end tag of a dropped
// block then closes the block around it, as a stray end tag does. An estimate from the tags alone
// (comments and raw-text elements skipped, end tags matched by name, a table cell's end giving
// back the depth at its start); it never counts elements whose end tags may be left out (p, li,
// td ...), so ordinary documents lose nothing.
struct DroppedTags {
  std::string html;
  std::size_t tags = 0;
};
std::optional<DroppedTags> without_excess_nesting(std::string_view html,
                                                  std::size_t max_depth = kMaxBlockNesting);

// The parser's tokenizer compares each attribute's name with every earlier one of its element, so
// one element with 100,000 attributes takes it most of a minute. Elements keep their first
// kMaxAttributes attributes; no page needs more.
inline constexpr std::size_t kMaxAttributes = 256;

// `html` without the attributes past the first `max_attributes` of any start tag, and how many
// start tags lost some; none when no start tag has more. Tags are found as in
// without_excess_nesting (comments and raw-text elements skipped) and attributes as the
// tokenizer reads them (quoted values may hold '>').
struct TrimmedAttributes {
  std::string html;
  std::size_t elements = 0;
};
std::optional<TrimmedAttributes> without_excess_attributes(
    std::string_view html, std::size_t max_attributes = kMaxAttributes);

// Formatting elements (b, i, font ...) left open are kept in the tree builder's list of active
// formatting elements: each later tag looks the newest up among the open elements, and each later
// block opens them all again as new elements. 100,000 nested ones take it a minute; a hundred with
// distinct attributes, left open before 20,000 paragraphs, take 800 MiB. Start tags that would
// leave more than kMaxOpenFormatting of them open are dropped (their text stays; only the styling
// is lost, and their end tags then match nothing and are ignored).
inline constexpr std::size_t kMaxOpenFormatting = 8;

// `html` without the formatting start tags that would leave more than `max_open` formatting
// elements open, and how many were dropped; none when nothing is dropped. Elements are counted
// open from their start tag to an end tag of their name or the end of the table cell they are in;
// comments and raw-text elements are skipped as in without_excess_nesting.
std::optional<DroppedTags> without_excess_formatting(std::string_view html,
                                                     std::size_t max_open = kMaxOpenFormatting);

// The parser places bare text that ends a form ("<form>Notice</form>") after the form instead of
// inside it, beside the text that follows; an empty comment before the form's end tag makes it
// keep the text inside. `html` with "<!---->" before every form end tag (comments and raw-text
// elements skipped as in without_excess_nesting); none when there is no form end tag.
std::optional<std::string> with_form_text_kept(std::string_view html);

}  // namespace kivo::formats::html
