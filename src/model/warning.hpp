#pragma once
// Non-fatal diagnostics. Readers and the structure engine append Warnings for recoverable damage
// and go on; they never turn a warning into an error.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace kivo::model {

// What kind of problem a warning reports; the name of each value is its display text.
enum class WarningKind : std::uint8_t {
  MissingPart,
  UnresolvedStyle,
  UnresolvedRelationship,
  MissingMedia,
  UnsupportedElement,
  TrackedChangeResolved,
  UnexpectedStructure,
  TruncatedContent,
  PartialExtraction,
  ApproximatePagination,
  HeuristicInference,
  FilteredArtifact,
  SuspectedArtifact,
  MalformedContent,
};

// A non-fatal diagnostic.
struct Warning {
  std::string message{};
  std::optional<std::uint32_t> page{};  // the 0-based page the problem belongs to, when known
  WarningKind kind = WarningKind::MalformedContent;

  bool operator==(const Warning&) const = default;
};

// The kind's name, e.g. "PartialExtraction".
[[nodiscard]] std::string_view to_string(WarningKind kind) noexcept;
// "[p" page "] " kind ": " message with a page (0-based, as stored), else kind ": " message.
[[nodiscard]] std::string to_string(const Warning& warning);

std::ostream& operator<<(std::ostream& os, WarningKind kind);
std::ostream& operator<<(std::ostream& os, const Warning& warning);

}  // namespace kivo::model
