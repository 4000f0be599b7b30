#pragma once
// The document node tree built by the structure engine. Nodes are plain values: a node owns its
// children, its kind's payload and its attribute map.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/geometry.hpp"
#include "model/out_of_line.hpp"
#include "model/provenance.hpp"
#include "model/tagged_union.hpp"
#include "model/utf8.hpp"  // truncate_chars

namespace kivo::model {

// One styled run of an aligned line.
struct InlineSpan {
  std::string text{};
  std::optional<std::string> link{};  // link target
  std::size_t col = 0;                // the run's column in the line's grid of aligned columns
  bool bold = false;
  bool italic = false;

  bool operator==(const InlineSpan&) const = default;
};

// Payload records of NodeKind, in variant order.
namespace node_kind {
struct Document {
  bool operator==(const Document&) const = default;
};
struct Section {
  std::uint8_t level = 0;
  bool operator==(const Section&) const = default;
};
struct Heading {
  std::uint8_t level = 0;
  std::string text{};
  bool operator==(const Heading&) const = default;
};
struct Paragraph {
  std::string text{};
  bool operator==(const Paragraph&) const = default;
};
struct Table {
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
  bool operator==(const Table&) const = default;
};
struct TableRow {
  bool operator==(const TableRow&) const = default;
};
struct TableCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t rowspan = 1;
  std::uint32_t colspan = 1;
  std::string text{};
  bool operator==(const TableCell&) const = default;
};
struct List {
  bool ordered = false;
  bool operator==(const List&) const = default;
};
struct ListItem {
  std::string text{};
  bool operator==(const ListItem&) const = default;
};
struct Image {
  std::string format{};  // display text of the image's ImageFormat, e.g. "PNG"
  std::optional<std::string> alt_text{};
  bool operator==(const Image&) const = default;
};
struct CodeBlock {
  std::optional<std::string> language{};
  std::string text{};
  bool operator==(const CodeBlock&) const = default;
};
struct BlockQuote {
  std::string text{};
  bool operator==(const BlockQuote&) const = default;
};
struct PageHeader {
  std::string text{};
  bool operator==(const PageHeader&) const = default;
};
struct PageFooter {
  std::string text{};
  bool operator==(const PageFooter&) const = default;
};
struct Footnote {
  std::string label{};
  std::string text{};
  bool operator==(const Footnote&) const = default;
};
struct AlignedLine {
  std::vector<InlineSpan> spans{};
  bool operator==(const AlignedLine&) const = default;
};
}  // namespace node_kind

// What a node is, with its payload; index() is the variant index 0..15.
struct NodeKind
    : TaggedUnion<node_kind::Document, node_kind::Section, node_kind::Heading, node_kind::Paragraph,
                  node_kind::Table, node_kind::TableRow, node_kind::TableCell, node_kind::List,
                  node_kind::ListItem, node_kind::Image, node_kind::CodeBlock,
                  node_kind::BlockQuote, node_kind::PageHeader, node_kind::PageFooter,
                  node_kind::Footnote, node_kind::AlignedLine> {
  using Document = node_kind::Document;
  using Section = node_kind::Section;
  using Heading = node_kind::Heading;
  using Paragraph = node_kind::Paragraph;
  using Table = node_kind::Table;
  using TableRow = node_kind::TableRow;
  using TableCell = node_kind::TableCell;
  using List = node_kind::List;
  using ListItem = node_kind::ListItem;
  using Image = node_kind::Image;
  using CodeBlock = node_kind::CodeBlock;
  using BlockQuote = node_kind::BlockQuote;
  using PageHeader = node_kind::PageHeader;
  using PageFooter = node_kind::PageFooter;
  using Footnote = node_kind::Footnote;
  using AlignedLine = node_kind::AlignedLine;
  using TaggedUnion::TaggedUnion;

  bool operator==(const NodeKind&) const = default;
};

// A node's attribute map, kept on the heap only once it holds something: almost every node has
// none, and a document can hold millions of nodes. Iteration order is unspecified.
class NodeAttributes {
 public:
  using Map = std::unordered_map<std::string, std::string>;

  [[nodiscard]] bool empty() const noexcept { return !map_ || map_->empty(); }
  [[nodiscard]] std::size_t size() const noexcept { return map_ ? map_->size() : 0; }
  [[nodiscard]] bool contains(const std::string& key) const { return map_ && map_->contains(key); }
  // The value under `key`; throws std::out_of_range when there is none, as the map does.
  [[nodiscard]] const std::string& at(const std::string& key) const;
  // The value under `key`, or nullptr.
  [[nodiscard]] const std::string* find(const std::string& key) const;
  // Inserts as the map does (emplace keeps a value already present, as does try_emplace).
  template <typename Key, typename Value>
  bool emplace(Key&& key, Value&& value) {
    return map_.emplace_if_absent()
        .emplace(std::forward<Key>(key), std::forward<Value>(value))
        .second;
  }
  template <typename Key, typename Value>
  bool try_emplace(Key&& key, Value&& value) {
    return map_.emplace_if_absent()
        .try_emplace(std::forward<Key>(key), std::forward<Value>(value))
        .second;
  }
  std::string& operator[](const std::string& key) { return map_.emplace_if_absent()[key]; }

  [[nodiscard]] Map::const_iterator begin() const noexcept {
    return map_ ? map_->cbegin() : Map::const_iterator();
  }
  [[nodiscard]] Map::const_iterator end() const noexcept {
    return map_ ? map_->cend() : Map::const_iterator();
  }

  // Equal when both hold the same pairs (an empty map equals none).
  friend bool operator==(const NodeAttributes& left, const NodeAttributes& right);

 private:
  OutOfLine<Map> map_;
};

// A node of the document tree. Traversals below are iterative, so deep trees do not exhaust the stack.
struct DocumentNode {
  NodeKind kind{};
  std::vector<DocumentNode> children{};  // in document order
  BoundingBox bbox{};                    // area covered, page fractions
  std::uint32_t page = 0;                // first page, 0-based
  std::uint32_t page_end = 1;            // one past the last page: page 4 alone has page_end 5
  float confidence = 1.0f;               // 0..1
  StructureSource source{};              // defaults to hint-assembled
  NodeAttributes attributes{};

  // Copying, comparing and destroying walk the subtree without recursion, so a tree of any depth
  // is safe (hostile input can nest very deep).
  DocumentNode() = default;
  DocumentNode(const DocumentNode& other);
  DocumentNode(DocumentNode&& other) noexcept = default;
  DocumentNode& operator=(const DocumentNode& other);
  DocumentNode& operator=(DocumentNode&& other) = default;
  ~DocumentNode();

  // A node with the given values, no children and no attributes.
  [[nodiscard]] static DocumentNode create(NodeKind kind, BoundingBox bbox, StructureSource source,
                                           std::uint32_t page, std::uint32_t page_end,
                                           float confidence);

  // Appends `child` at the end of children.
  void add_child(DocumentNode child);
  // Nodes in the subtree, this one included (a leaf gives 1).
  [[nodiscard]] std::size_t node_count() const;
  // 1 for a leaf, else 1 + the largest depth among the children.
  [[nodiscard]] std::size_t depth() const;
  // Appends the subtree's text to `out`, pre-order; each node's own text (and each aligned-line
  // span) is preceded by one space when `out` is not empty, even when that text is empty.
  void collect_text(std::string& out) const;
  // collect_text into a new string.
  [[nodiscard]] std::string all_text() const;
  // Appends the indented dump: per node, two spaces × depth, the kind's display text, " ",
  // the page text ("p3" or "p3-5") and " (80%)" when confidence < 1, then "\n"; children at depth + 1.
  void fmt_indented(std::string& out, std::size_t depth) const;

  // Field by field over the whole subtree, as a defaulted comparison would.
  bool operator==(const DocumentNode& other) const;

 private:
  // Every field but the children.
  struct WithoutChildren {};
  DocumentNode(const DocumentNode& other, WithoutChildren);
};

// NodeKind display texts, e.g. "Section(L1)", "H1(Intro)", "TD(0,1: text)", "OList", "Img(PNG, no alt)".
[[nodiscard]] std::string to_string(const NodeKind& kind);
// The indented dump of the subtree at depth 0.
[[nodiscard]] std::string to_string(const DocumentNode& node);

std::ostream& operator<<(std::ostream& os, const NodeKind& kind);
std::ostream& operator<<(std::ostream& os, const DocumentNode& node);

}  // namespace kivo::model
