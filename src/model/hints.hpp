#pragma once
// Semantic hints: roles a reader or a heuristic detector proposes for a primitive.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/out_of_line.hpp"
#include "model/tagged_union.hpp"

namespace kivo::model {

// Payload records of HintKind, in variant order. Numbers are set by whoever makes the hint.
namespace hint_kind {
struct Heading {
  std::uint8_t level = 0;
  bool operator==(const Heading&) const = default;
};
struct Paragraph {
  bool operator==(const Paragraph&) const = default;
};
struct ListItem {
  std::uint8_t depth = 0;
  bool ordered = false;
  std::optional<std::uint32_t> group{};  // list group number
  bool operator==(const ListItem&) const = default;
};
struct TableCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t rowspan = 1;
  std::uint32_t colspan = 1;
  // The reader's number of the table the cell belongs to (0 where a reader does not number its
  // tables): of two cells with different numbers, the later one starts a table of its own, which
  // tells tables with nothing between them apart where their grids alone cannot (a table of one
  // cell before another table).
  std::uint32_t table = 0;
  bool operator==(const TableCell&) const = default;
};
struct TableCellContinuation {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t rowspan = 1;
  std::uint32_t colspan = 1;
  bool operator==(const TableCellContinuation&) const = default;
};
struct ContainedInTableCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t depth = 0;
  bool operator==(const ContainedInTableCell&) const = default;
};
struct FlattenedFromTableCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t depth = 0;
  bool operator==(const FlattenedFromTableCell&) const = default;
};
struct TableHeader {
  std::uint32_t col = 0;
  bool operator==(const TableHeader&) const = default;
};
struct BlockQuote {
  bool operator==(const BlockQuote&) const = default;
};
struct CodeBlock {
  bool operator==(const CodeBlock&) const = default;
};
struct PageHeader {
  bool operator==(const PageHeader&) const = default;
};
struct PageFooter {
  bool operator==(const PageFooter&) const = default;
};
struct Footnote {
  std::string label{};
  bool operator==(const Footnote&) const = default;
};
struct Sidebar {
  bool operator==(const Sidebar&) const = default;
};
// A link target and, where the link covers only part of the primitive's text (several links in
// one paragraph), its own words; empty anchor text means the whole text. Both are kept in one
// string, the URL first and the words after a NUL, so that a hint is no larger for it (every cell
// of a workbook carries a hint). A URL holds no NUL: anything after one is dropped.
class Link {
 public:
  Link() = default;
  Link(std::string_view url, std::string_view anchor_text = {});  // implicit: Link{url}

  [[nodiscard]] std::string_view url() const noexcept;
  [[nodiscard]] std::string_view anchor_text() const noexcept;
  // The url and the anchor text as one text: two links are equal when their keys are.
  [[nodiscard]] std::string_view key() const noexcept { return url_and_anchor_; }

  bool operator==(const Link&) const = default;

 private:
  std::string url_and_anchor_{};
};
struct ExpandedText {
  std::string text{};
  bool operator==(const ExpandedText&) const = default;
};
struct Emphasis {
  bool operator==(const Emphasis&) const = default;
};
struct Strong {
  bool operator==(const Strong&) const = default;
};
struct SectionStart {
  std::optional<std::string> title{};
  bool operator==(const SectionStart&) const = default;
};
struct SectionEnd {
  bool operator==(const SectionEnd&) const = default;
};
struct DocumentTitle {
  bool operator==(const DocumentTitle&) const = default;
};
// The primitive goes on with the element the primitive before it opened (one structure element
// drawn as several primitives): it opens nothing of its own, its text joins that element's block.
// `new_line`: it starts a block of the element's own on a line below (a list item's headline, then
// its source): its text goes on a line of its own in the element's text.
struct ContinuesPrevious {
  bool new_line = false;
  bool operator==(const ContinuesPrevious&) const = default;
};
}  // namespace hint_kind

// The role a hint proposes, with its payload; index() is the variant index 0..21.
struct HintKind
    : TaggedUnion<hint_kind::Heading, hint_kind::Paragraph, hint_kind::ListItem,
                  hint_kind::TableCell, hint_kind::TableCellContinuation,
                  hint_kind::ContainedInTableCell, hint_kind::FlattenedFromTableCell,
                  hint_kind::TableHeader, hint_kind::BlockQuote, hint_kind::CodeBlock,
                  hint_kind::PageHeader, hint_kind::PageFooter, hint_kind::Footnote,
                  hint_kind::Sidebar, hint_kind::Link, hint_kind::ExpandedText, hint_kind::Emphasis,
                  hint_kind::Strong, hint_kind::SectionStart, hint_kind::SectionEnd,
                  hint_kind::DocumentTitle, hint_kind::ContinuesPrevious> {
  using Heading = hint_kind::Heading;
  using Paragraph = hint_kind::Paragraph;
  using ListItem = hint_kind::ListItem;
  using TableCell = hint_kind::TableCell;
  using TableCellContinuation = hint_kind::TableCellContinuation;
  using ContainedInTableCell = hint_kind::ContainedInTableCell;
  using FlattenedFromTableCell = hint_kind::FlattenedFromTableCell;
  using TableHeader = hint_kind::TableHeader;
  using BlockQuote = hint_kind::BlockQuote;
  using CodeBlock = hint_kind::CodeBlock;
  using PageHeader = hint_kind::PageHeader;
  using PageFooter = hint_kind::PageFooter;
  using Footnote = hint_kind::Footnote;
  using Sidebar = hint_kind::Sidebar;
  using Link = hint_kind::Link;
  using ExpandedText = hint_kind::ExpandedText;
  using Emphasis = hint_kind::Emphasis;
  using Strong = hint_kind::Strong;
  using SectionStart = hint_kind::SectionStart;
  using SectionEnd = hint_kind::SectionEnd;
  using DocumentTitle = hint_kind::DocumentTitle;
  using ContinuesPrevious = hint_kind::ContinuesPrevious;
  using TaggedUnion::TaggedUnion;

  bool operator==(const HintKind&) const = default;
};

namespace hint_source {
// Taken from the format's own markup.
struct FormatDerived {
  bool operator==(const FormatDerived&) const = default;
};
// Proposed by the named heuristic detector. The name is held out of line: most hints are
// format-derived, and a hint is no larger for it.
struct HeuristicInferred {
  OutOfLine<std::string> detector{};
  [[nodiscard]] std::string_view name() const noexcept {
    return detector ? std::string_view(*detector) : std::string_view();
  }
  bool operator==(const HeuristicInferred& other) const noexcept { return name() == other.name(); }
};
}  // namespace hint_source

// Where a hint comes from. A format-derived hint always outranks a heuristic one.
struct HintSource : TaggedUnion<hint_source::FormatDerived, hint_source::HeuristicInferred> {
  using FormatDerived = hint_source::FormatDerived;
  using HeuristicInferred = hint_source::HeuristicInferred;
  using TaggedUnion::TaggedUnion;

  [[nodiscard]] bool is_format_derived() const noexcept { return is<FormatDerived>(); }
  // The detector name of a heuristic source; empty for a format-derived one.
  // The view borrows this source.
  [[nodiscard]] std::string_view detector() const& noexcept {
    const auto* heuristic = get_if<HeuristicInferred>();
    return heuristic != nullptr ? heuristic->name() : std::string_view();
  }
  std::string_view detector() const&& = delete;

  bool operator==(const HintSource&) const = default;
};

// A role proposed for a primitive. Equality (==): kinds equal with payloads field by field,
// confidences equal as 32-bit floats (a NaN confidence equals nothing), sources equal.
struct SemanticHint {
  HintKind kind{};
  float confidence = 1.0f;  // 0..1
  HintSource source{};      // defaults to FormatDerived

  // A format-derived hint with the given confidence.
  [[nodiscard]] static SemanticHint from_format(HintKind kind, float confidence = 1.0f);
  // A heuristic hint: the detector name is copied, the confidence clamped to 0..1 (NaN passes).
  [[nodiscard]] static SemanticHint from_heuristic(HintKind kind, float confidence,
                                                   std::string_view detector);

  bool operator==(const SemanticHint&) const = default;
};

// True when `hints` already holds a hint equal to `hint` (SemanticHint equality).
[[nodiscard]] bool contains_equal_hint(std::span<const SemanticHint> hints,
                                       const SemanticHint& hint) noexcept;

// True for a hint that only marks words inline (a link, an expansion, an emphasis) and proposes no
// block of its own: the words belong to whatever block their line is part of.
[[nodiscard]] bool is_inline_mark(const HintKind& kind) noexcept;

// Display texts: e.g. "H2", "Li(d=1,ol,g=-)", "Td(0,1)", "SecStart(Intro)".
[[nodiscard]] std::string to_string(const HintKind& kind);
// "format" or "heuristic(" detector ")".
[[nodiscard]] std::string to_string(const HintSource& source);
// kind "(" percent "%," source ")", e.g. H2(100%,format).
[[nodiscard]] std::string to_string(const SemanticHint& hint);

std::ostream& operator<<(std::ostream& os, const HintKind& kind);
std::ostream& operator<<(std::ostream& os, const HintSource& source);
std::ostream& operator<<(std::ostream& os, const SemanticHint& hint);

}  // namespace kivo::model
