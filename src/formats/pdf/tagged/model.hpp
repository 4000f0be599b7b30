#pragma once
// What the walk over a tagged PDF's structure tree records: per page, the reading items in
// structure order, the metadata each marked-content sequence (MCID) inherits from its structure
// elements and the alternate-text candidates of figures; per document, one semantic node per
// structure element. Filled once per decode by the traversal, then only read.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "model/hints.hpp"
#include "model/provenance.hpp"

namespace kivo::formats::pdf::tagged::model {

using kivo::model::SemanticHint;
using kivo::model::ValueOrigin;

// A text value of the structure tree in NFC with Unicode white space trimmed at both ends (inner
// white space kept); absent when nothing remains.
std::optional<std::string> normalize_text_value(std::optional<std::string_view> value);

// What the structure says about one marked-content sequence.
struct TaggedContentMetadata {
  std::vector<SemanticHint> hints{};  // no two equal
  std::optional<std::string> language{};
  std::optional<ValueOrigin> language_origin{};  // Observed when language is set

  // Appends the hint unless an equal one is present.
  void add_hint(SemanticHint hint);
};

// The text block content belongs to: the semantic node of the innermost element whose text is one
// node (paragraph, heading, list item, cell, …), or a run of inline content standing outside every
// such element (numbered apart from the nodes), whose text is laid into paragraphs by position.
// A list item's text comes in parts: one per child element of the LI, and one per block inside it
// and after each such block (a headline, then its source; a title, then its teaser). A part the
// page sets on a line below the part before it is a line of the item's text of its own. Parts of
// one block are that block: they compare equal.
struct TextBlock {
  std::size_t id = 0;
  bool by_position = false;
  std::size_t part = 0;        // numbered across the walk; 0 outside list items
  bool part_is_block = false;  // the part is a block element's, or follows one
  friend bool operator==(const TextBlock& a, const TextBlock& b) {
    return a.id == b.id && a.by_position == b.by_position;
  }
};

// True when `text` of `block`, set on a line below text of `before` (the same block), starts a line
// of its own in the block's text: it is another part of a list item's text, and that part is a
// block's (or follows one) or does not run on in lower case.
bool starts_part_line(const TextBlock& before, const TextBlock& block, std::string_view text);

// A structural boundary hint (a section start) for the next span bound on the page.
struct HintItem {
  SemanticHint hint{};
};
// A structural boundary hint (a section end) for the span bound most recently on the page.
struct HintForPreviousItem {
  SemanticHint hint{};
};
// One marked-content sequence with the metadata of the element that owns it. `block` is its text
// block, absent outside every block: the spans of one block make one node (a run's spans as many
// as its paragraphs).
struct ContentItem {
  std::vector<SemanticHint> hints{};
  std::optional<std::string> language{};
  std::optional<ValueOrigin> language_origin{};
  std::uint32_t mcid = 0;
  std::optional<TextBlock> block{};
  std::optional<std::size_t> formula{};  // semantic node of the formula it draws part of
};
// An element with /ActualText: its MCIDs on this page are shown as this one text.
struct ActualTextItem {
  std::string text{};
  std::vector<std::uint32_t> mcids{};
  std::vector<SemanticHint> hints{};
  std::optional<std::string> language{};
  std::optional<ValueOrigin> language_origin{};
  std::optional<TextBlock> block{};      // as in ContentItem
  std::optional<std::size_t> formula{};  // as in ContentItem
};

using TaggedReadingItem = std::variant<HintItem, HintForPreviousItem, ContentItem, ActualTextItem>;

// The alternate text an image drawn with an MCID receives.
struct ImageAltTextResolution {
  enum class Kind : std::uint8_t { Absent, Unique, Ambiguous };
  Kind kind = Kind::Absent;
  std::vector<std::string> texts{};  // Unique: one text; Ambiguous: every candidate in order
};

// One page the structure tree touches.
struct TaggedPageContext {
  std::vector<TaggedReadingItem> reading_items{};  // structure (depth-first) order
  std::vector<std::size_t> semantic_nodes{};       // node indices, each once, first arrival order
  std::unordered_map<std::uint32_t, TaggedContentMetadata> mcid_metadata{};
  std::unordered_map<std::uint32_t, std::vector<std::string>> alt_text_candidates{};

  // Adds the metadata's hints the entry of `mcid` lacks; the first language given stays.
  void merge_metadata(std::uint32_t mcid, const TaggedContentMetadata& metadata);
  // A copy of the entry of `mcid`; the default metadata when absent.
  TaggedContentMetadata metadata_for_mcid(std::optional<std::uint32_t> mcid) const;
  // Records `text` for `mcid` unless the same text is already there.
  void add_alt_text_candidate(std::uint32_t mcid, const std::string& text);
  ImageAltTextResolution resolve_alt_text_for_mcid(std::optional<std::uint32_t> mcid) const;
};

// A list as the traversal sees it.
struct ListContext {
  bool ordered = false;
  bool explicit_numbering = false;  // the numbering style came from a ListNumbering attribute
  std::uint8_t depth = 0;           // enclosing lists (0 for an outermost list)
  friend bool operator==(const ListContext&, const ListContext&) = default;
};

// Innermost block-level element around content.
enum class BlockKind : std::uint8_t { Heading, Paragraph, BlockQuote, CodeBlock, Sidebar };

struct BlockEntry {
  BlockKind kind = BlockKind::Paragraph;
  std::uint8_t level = 0;  // heading level 1..6
};

// One open Table: rows are numbered per table in TR order (across THead, TBody and TFoot).
struct TableEntry {
  bool in_row = false;
  std::uint32_t row = 0;
  std::uint32_t next_column = 0;
  std::uint32_t next_row = 0;
};

// The TH or TD around content.
struct CellContext {
  bool header = false;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t rowspan = 1;
  std::uint32_t colspan = 1;
};

// How an element's content flows: inside a line (a link, a span, a word of code) or as a block of
// its own (a paragraph, a heading, a list, a table).
enum class Flow : std::uint8_t {
  Inline,  // part of the line it stands in
  Either,  // inline beside other text of its line, a block alone (code, formula, quotation)
  Block,   // a block of its own
};

// The enclosing elements the walk keeps while it descends; restored as it leaves each element.
struct TraversalState {
  std::vector<BlockEntry> blocks{};
  std::vector<ListContext> lists{};
  std::optional<ListContext> list_item{};
  std::vector<TableEntry> tables{};
  std::optional<CellContext> cell{};
  std::vector<SemanticHint> links{};
  std::optional<TextBlock> block{};  // the innermost text block (ContentItem)
  // That block is a list item's or a labelled note's: its paragraphs join it.
  bool block_is_item = false;
  bool block_is_list_item = false;       // ... and a list item's: its text comes in parts
  std::size_t parts = 0;                 // parts of list items' text numbered so far
  std::optional<std::size_t> formula{};  // node index of the innermost Formula element
  std::size_t runs = 0;              // runs of inline content numbered so far
  std::vector<Flow> flows{};         // of every element of the tree walked; filled on first use
};

// One structure element as visited, in visiting (pre-)order.
struct TaggedSemanticNode {
  std::size_t index = 0;
  std::optional<std::size_t> parent{};
  std::vector<std::size_t> children{};
  std::string type{};
  std::optional<std::string> source_type{};
  std::optional<std::uint32_t> page{};  // the element's own /Pg
  std::vector<std::uint32_t> pages{};   // ascending: pages of descendant MCIDs plus its own
  std::map<std::uint32_t, std::vector<std::uint32_t>> mcids_by_page{};  // first occurrences
  std::vector<std::pair<std::uint32_t, std::uint16_t>> object_refs{};
  std::vector<SemanticHint> hints{};
  std::optional<std::string> language{};
  std::optional<std::string> alt_text{};  // Figure, Formula and Form only
  std::optional<std::string> expansion{};
  std::optional<std::string> actual_text{};
};

// Structure-tree facts the traversal could not bind to marked content, reported after the walk.
struct BindingCounters {
  std::uint32_t alt_text = 0;
  std::uint32_t expansion = 0;
  std::uint32_t actual_text = 0;
  std::uint32_t object_refs = 0;
};

// The document-level tagged state; the empty value is an untagged document.
struct TaggedPdfContext {
  std::vector<TaggedSemanticNode> semantic_nodes{};
  std::map<std::uint32_t, TaggedPageContext> pages{};  // 0-based page index
  bool is_tagged = false;

  // The page's context, or nullptr when the structure tree does not touch it.
  const TaggedPageContext* page(std::uint32_t page_index) const;
};

}  // namespace kivo::formats::pdf::tagged::model
