/*
 * Implements the out-of-line parts of the hint types. Link packs its URL and optional anchor text
 * into one string split at the first NUL, and the two SemanticHint factories fill in the source.
 * The to_string overloads build short display texts that the stream operators reuse.
 */
#include "model/hints.hpp"

#include <algorithm>
#include <ostream>

#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::model {

namespace hint_kind {

Link::Link(std::string_view url, std::string_view anchor_text)
    : url_and_anchor_(url.substr(0, url.find('\0'))) {
  // The NUL is appended only for a non-empty anchor, so a link without anchor text has a key equal
  // to its URL. Link("a") stores "a", while Link("a", "here") stores "a", NUL, "here".
  if (!anchor_text.empty()) {
    url_and_anchor_ += '\0';
    url_and_anchor_ += anchor_text;
  }
}

std::string_view Link::url() const noexcept {
  const std::string_view all(url_and_anchor_);
  return all.substr(0, all.find('\0'));
}

std::string_view Link::anchor_text() const noexcept {
  const std::string_view all(url_and_anchor_);
  const std::size_t nul = all.find('\0');
  // Without a NUL there is no anchor text. A NUL inside the anchor itself is kept, since only the
  // first one splits.
  return nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);
}

}  // namespace hint_kind
namespace {

// cell_text("Td", 0, 1) gives Td(0,1), and nested_cell_text adds the depth, as in InTd(2,3,d=1).
std::string cell_text(std::string_view name, std::uint32_t row, std::uint32_t col) {
  return str_cat(name, "(", std::to_string(row), ",", std::to_string(col), ")");
}

std::string nested_cell_text(std::string_view name, std::uint32_t row, std::uint32_t col,
                             std::uint32_t depth) {
  return str_cat(name, "(", std::to_string(row), ",", std::to_string(col),
                 ",d=", std::to_string(depth), ")");
}

// Clamp to 0..1; NaN passes unchanged.
float clamp_confidence(float value) {
  if (value < 0.0f)
    return 0.0f;
  if (value > 1.0f)
    return 1.0f;
  return value;
}

}  // namespace

SemanticHint SemanticHint::from_format(HintKind kind, float confidence) {
  // Unlike from_heuristic, the confidence is stored as given, without clamping.
  return SemanticHint{std::move(kind), confidence, HintSource::FormatDerived{}};
}

SemanticHint SemanticHint::from_heuristic(HintKind kind, float confidence,
                                          std::string_view detector) {
  // The detector view is copied into an owned string, so the hint does not borrow the caller's
  // text.
  return SemanticHint{std::move(kind), clamp_confidence(confidence),
                      HintSource::HeuristicInferred{std::string(detector)}};
}

bool contains_equal_hint(std::span<const SemanticHint> hints, const SemanticHint& hint) noexcept {
  // A linear scan with SemanticHint's ==. An empty span gives false, and a hint with a NaN
  // confidence is never found.
  return std::any_of(hints.begin(), hints.end(),
                     [&](const SemanticHint& other) { return other == hint; });
}

bool is_inline_mark(const HintKind& kind) noexcept {
  return kind.is<HintKind::Link>() || kind.is<HintKind::ExpandedText>() ||
         kind.is<HintKind::Emphasis>() || kind.is<HintKind::Strong>();
}

std::string to_string(const HintKind& kind) {
  // One lambda per alternative. std::to_string widens the uint8_t heading level to int, so level 2
  // prints as H2 and not as a character. A link shows only its URL, not its anchor text.
  return kind.visit(Overloaded{
      [](const HintKind::Heading& h) { return str_cat("H", std::to_string(h.level)); },
      [](const HintKind::Paragraph&) { return std::string("Para"); },
      [](const HintKind::ListItem& li) {
        // A missing group prints as "-" instead of a number.
        return str_cat("Li(d=", std::to_string(li.depth), li.ordered ? ",ol" : ",ul",
                       ",g=", li.group ? std::to_string(*li.group) : std::string("-"), ")");
      },
      [](const HintKind::TableCell& c) { return cell_text("Td", c.row, c.col); },
      [](const HintKind::TableCellContinuation& c) { return cell_text("TdCont", c.row, c.col); },
      [](const HintKind::ContainedInTableCell& c) {
        return nested_cell_text("InTd", c.row, c.col, c.depth);
      },
      [](const HintKind::FlattenedFromTableCell& c) {
        return nested_cell_text("FlatTd", c.row, c.col, c.depth);
      },
      [](const HintKind::TableHeader& th) { return str_cat("Th(", std::to_string(th.col), ")"); },
      [](const HintKind::BlockQuote&) { return std::string("BQ"); },
      [](const HintKind::CodeBlock&) { return std::string("Code"); },
      [](const HintKind::PageHeader&) { return std::string("PgHdr"); },
      [](const HintKind::PageFooter&) { return std::string("PgFtr"); },
      [](const HintKind::Footnote& fn) { return str_cat("Fn(", fn.label, ")"); },
      [](const HintKind::Sidebar&) { return std::string("Side"); },
      [](const HintKind::Link& link) { return str_cat("Link(", link.url(), ")"); },
      [](const HintKind::ExpandedText& e) { return str_cat("Expand(", e.text, ")"); },
      [](const HintKind::Emphasis&) { return std::string("Em"); },
      [](const HintKind::Strong&) { return std::string("Strong"); },
      [](const HintKind::SectionStart& s) {
        return s.title ? str_cat("SecStart(", *s.title, ")") : std::string("SecStart");
      },
      [](const HintKind::SectionEnd&) { return std::string("SecEnd"); },
      [](const HintKind::DocumentTitle&) { return std::string("DocTitle"); },
      [](const HintKind::ContinuesPrevious&) { return std::string("Cont"); },
  });
}

std::string to_string(const HintSource& source) {
  // Any source that is not heuristic prints as "format". A heuristic source with no stored name
  // prints "heuristic()".
  if (const auto* heuristic = source.get_if<HintSource::HeuristicInferred>()) {
    return str_cat("heuristic(", heuristic->name(), ")");
  }
  return "format";
}

std::string to_string(const SemanticHint& hint) {
  return str_cat(to_string(hint.kind), "(", percent_text(hint.confidence), "%,",
                 to_string(hint.source), ")");
}

std::ostream& operator<<(std::ostream& os, const HintKind& kind) {
  return os << to_string(kind);
}
std::ostream& operator<<(std::ostream& os, const HintSource& source) {
  return os << to_string(source);
}
std::ostream& operator<<(std::ostream& os, const SemanticHint& hint) {
  return os << to_string(hint);
}

}  // namespace kivo::model
