/*
 * Maps a primitive's hints to the single AssemblerRole the assembler dispatches on. rank_hint
 * gives each role-bearing hint kind a fixed rank, where a lower rank wins: section markers, then
 * table cells, list items, page furniture, headings, paragraphs, block kinds, in-cell text, and
 * finally sidebars. classify keeps the first hint of lowest rank, then turns a TableCell role into
 * a header placed by a TableCell hint when a TableHeader hint is also present. Without a ranked
 * hint, the primitive kind decides. Roles can hold string_views into the hints, so they depend on
 * the primitive staying alive.
 */
#include "structure/assembler/classify.hpp"

#include <limits>

namespace kivo::structure::assembler {
namespace {

using model::HintKind;
using model::SemanticHint;

// This sentinel marks both hints that carry no role (inline hints) and, in classify, the state
// where no role-bearing hint has been seen yet.
constexpr int kNoRank = std::numeric_limits<int>::max();

// A default Ranked holds kNoRank with a variant that defaults to SectionStart without a title.
// That role is never returned, because classify checks for kNoRank first.
struct Ranked {
  int rank = kNoRank;
  AssemblerRole role;
};

// Rank and role of one hint; kNoRank for inline hints (links, expanded text, emphasis, strong).
Ranked rank_hint(const SemanticHint& hint) {
  const float conf = hint.confidence;
  return hint.kind.visit(model::Overloaded{
      [](const HintKind::SectionStart& k) {
        // The view points into the hint's own string, which is why the role must not outlive the
        // primitive.
        std::optional<std::string_view> title;
        if (k.title)
          title = std::string_view(*k.title);
        return Ranked{0, roles::SectionStart{title}};
      },
      [](const HintKind::SectionEnd&) {
        return Ranked{0, roles::SectionEnd{}};
      },
      [&](const HintKind::TableCell& k) {
        return Ranked{1,
                      roles::TableCell{false, k.row, k.col, k.rowspan, k.colspan, conf, k.table}};
      },
      [&](const HintKind::TableHeader& k) {
        // A TableHeader hint carries only a column, so on its own it yields a 1x1 header cell in
        // row 0.
        return Ranked{1, roles::TableCell{true, 0, k.col, 1, 1, conf}};
      },
      [&](const HintKind::TableCellContinuation& k) {
        return Ranked{1, roles::CellContinuation{k.row, k.col, k.rowspan, k.colspan, conf}};
      },
      [&](const HintKind::ListItem& k) {
        return Ranked{2, roles::ListItem{k.depth, k.ordered, k.group, conf}};
      },
      [&](const HintKind::PageHeader&) {
        return Ranked{3, roles::PageHeader{conf}};
      },
      [&](const HintKind::PageFooter&) {
        return Ranked{3, roles::PageFooter{conf}};
      },
      [&](const HintKind::Heading& k) {
        // declared is true only for format-derived hints, so a heuristic heading of the same level
        // stays undeclared.
        return Ranked{4, roles::Heading{k.level, conf, hint.source.is_format_derived()}};
      },
      [&](const HintKind::Paragraph&) {
        return Ranked{5, roles::Paragraph{conf}};
      },
      [&](const HintKind::BlockQuote&) {
        return Ranked{6, roles::BlockQuote{conf}};
      },
      [&](const HintKind::CodeBlock&) {
        return Ranked{6, roles::CodeBlock{conf}};
      },
      [&](const HintKind::Footnote& k) {
        return Ranked{6, roles::Footnote{k.label, conf}};
      },
      [](const HintKind::DocumentTitle&) {
        return Ranked{6, roles::DocumentTitle{}};
      },
      [&](const HintKind::ContainedInTableCell& k) {
        // Contained and flattened cell text both map to the same InTableCell role and rank.
        return Ranked{7, roles::InTableCell{k.row, k.col, conf}};
      },
      [&](const HintKind::FlattenedFromTableCell& k) {
        return Ranked{7, roles::InTableCell{k.row, k.col, conf}};
      },
      [&](const HintKind::Sidebar&) {
        return Ranked{8, roles::Sidebar{conf}};
      },
      [](const auto&) { return Ranked{}; },
  });
}

// Anything that is neither text nor an image, such as a line or rectangle, falls through to
// Decoration.
AssemblerRole role_from_kind(const model::Primitive& primitive) {
  if (primitive.kind.is<model::PrimitiveKind::Text>())
    return roles::PlainText{};
  if (primitive.kind.is<model::PrimitiveKind::Image>())
    return roles::Image{};
  return roles::Decoration{};
}

}  // namespace

AssemblerRole classify(const model::Primitive& primitive) {
  Ranked best;
  const HintKind::TableCell* placed = nullptr;  // the first TableCell hint
  bool header = false;                          // a TableHeader hint is present
  for (const SemanticHint& hint : primitive.hints) {
    Ranked candidate = rank_hint(hint);
    // The strict comparison keeps the earlier hint on ties: Heading{3} then Heading{1} both rank
    // 4, so level 3 wins.
    if (candidate.rank < best.rank)
      best = std::move(candidate);
    // placed is the first TableCell hint even when a hint of lower rank governs the role. It is
    // used only when the winner is a TableCell.
    if (const auto* cell = hint.kind.get_if<HintKind::TableCell>(); cell && !placed)
      placed = cell;
    header = header || hint.kind.is<HintKind::TableHeader>();
  }
  // With only inline hints, or none, the hints play no part and the kind alone decides.
  if (best.rank == kNoRank)
    return role_from_kind(primitive);
  // A header cell placed by its own TableCell hint keeps its row and spans (a header row below
  // the first, a row header).
  if (auto* cell = std::get_if<roles::TableCell>(&best.role); cell && header && placed)
    *cell = roles::TableCell{
        true,         placed->row, placed->col, placed->rowspan, placed->colspan, cell->confidence,
        placed->table};
  // Example: TableHeader{0} then cell(2,0,1,3) both rank 1, so the header's row 0, 1x1 role wins.
  // It is then rewritten to row 2 with spans 1x3, keeping the header hint's confidence.
  return best.role;
}

// Images and plain text are not furniture, so the page-change scan can stop on them.
bool is_page_furniture(const AssemblerRole& assigned) {
  return std::holds_alternative<roles::PageHeader>(assigned) ||
         std::holds_alternative<roles::PageFooter>(assigned) ||
         std::holds_alternative<roles::Decoration>(assigned);
}

}  // namespace kivo::structure::assembler
