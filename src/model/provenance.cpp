/*
 * Gives the display text of the provenance enums and of StructureSource, and each operator<<
 * forwards to the matching to_string. Each enum switch names every enumerator. Each one falls back
 * to "unknown" only for a value outside them, so adding an enumerator without a case shows it as
 * "unknown".
 */
#include "model/provenance.hpp"

#include <ostream>

#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::model {

std::string_view to_string(ValueOrigin origin) noexcept {
  switch (origin) {
    case ValueOrigin::Observed: return "observed";
    case ValueOrigin::Reconstructed: return "reconstructed";
    case ValueOrigin::Estimated: return "estimated";
    case ValueOrigin::Synthetic: return "synthetic";
  }
  return "unknown";
}

std::string_view to_string(GeometrySpace space) noexcept {
  switch (space) {
    case GeometrySpace::PhysicalPage: return "physical-page";
    case GeometrySpace::LogicalPage: return "logical-page";
    case GeometrySpace::LogicalGrid: return "logical-grid";
    case GeometrySpace::DomFlow: return "dom-flow";
  }
  return "unknown";
}

std::string_view to_string(PaginationBasis basis) noexcept {
  switch (basis) {
    case PaginationBasis::PhysicalPages: return "physical-pages";
    case PaginationBasis::WorkbookSheets: return "workbook-sheets";
    case PaginationBasis::SingleLogicalPage: return "single-logical-page";
    case PaginationBasis::RenderedPageBreakMarkers: return "rendered-page-break-markers";
    case PaginationBasis::ApplicationMetadata: return "application-metadata";
    case PaginationBasis::ExplicitBreaks: return "explicit-breaks";
    case PaginationBasis::FallbackDefault: return "fallback-default";
  }
  return "unknown";
}

std::string to_string(const StructureSource& source) {
  if (const auto* heuristic = source.get_if<StructureSource::HeuristicDetected>()) {
    // A heuristic source shows its detector name and then its confidence as formatted by
    // percent_text. name() is empty when no detector string is held, which leaves nothing between
    // the opening parenthesis and the comma.
    return str_cat("heuristic(", heuristic->name(), ", ", percent_text(heuristic->confidence),
                   "%)");
  }
  // The union holds only two alternatives, so anything that is not heuristic is HintAssembled.
  return "hint-assembled";
}

std::ostream& operator<<(std::ostream& os, ValueOrigin origin) {
  return os << to_string(origin);
}
std::ostream& operator<<(std::ostream& os, GeometrySpace space) {
  return os << to_string(space);
}
std::ostream& operator<<(std::ostream& os, PaginationBasis basis) {
  return os << to_string(basis);
}
std::ostream& operator<<(std::ostream& os, const StructureSource& source) {
  return os << to_string(source);
}

}  // namespace kivo::model
