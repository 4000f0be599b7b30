/*
 * Turns warnings into display text. Each WarningKind maps to its own name. A Warning becomes an
 * optional page tag, then the kind name, then the message. The stream operators write the same
 * strings as to_string.
 */
#include "model/warning.hpp"

#include <ostream>

namespace kivo::model {

std::string_view to_string(WarningKind kind) noexcept {
  switch (kind) {
    case WarningKind::MissingPart: return "MissingPart";
    case WarningKind::UnresolvedStyle: return "UnresolvedStyle";
    case WarningKind::UnresolvedRelationship: return "UnresolvedRelationship";
    case WarningKind::MissingMedia: return "MissingMedia";
    case WarningKind::UnsupportedElement: return "UnsupportedElement";
    case WarningKind::TrackedChangeResolved: return "TrackedChangeResolved";
    case WarningKind::UnexpectedStructure: return "UnexpectedStructure";
    case WarningKind::TruncatedContent: return "TruncatedContent";
    case WarningKind::PartialExtraction: return "PartialExtraction";
    case WarningKind::ApproximatePagination: return "ApproximatePagination";
    case WarningKind::HeuristicInference: return "HeuristicInference";
    case WarningKind::FilteredArtifact: return "FilteredArtifact";
    case WarningKind::SuspectedArtifact: return "SuspectedArtifact";
    case WarningKind::MalformedContent: return "MalformedContent";
  }
  // A value outside the enumerators, such as one made with static_cast, falls through the switch.
  // It is then shown as MalformedContent, which is also the default kind of a Warning.
  return "MalformedContent";
}

std::string to_string(const Warning& warning) {
  std::string out;
  // The page is printed as stored (0-based), so page 0 still gets a tag. Only a missing page drops
  // the tag.
  if (warning.page) {
    out += "[p";
    out += std::to_string(*warning.page);
    out += "] ";
  }
  out += to_string(warning.kind);
  out += ": ";
  out += warning.message;
  return out;
}

std::ostream& operator<<(std::ostream& os, WarningKind kind) {
  return os << to_string(kind);
}
std::ostream& operator<<(std::ostream& os, const Warning& warning) {
  return os << to_string(warning);
}

}  // namespace kivo::model
