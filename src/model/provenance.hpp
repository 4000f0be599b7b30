#pragma once
// Provenance: how a value was obtained (ValueOrigin), the space a geometry lives in, what a page
// count rests on, and where a node's structure came from (StructureSource).

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "model/out_of_line.hpp"
#include "model/tagged_union.hpp"

namespace kivo::model {

// How a value was obtained.
enum class ValueOrigin : std::uint8_t { Observed, Reconstructed, Estimated, Synthetic };

// The space a geometry lives in.
enum class GeometrySpace : std::uint8_t { PhysicalPage, LogicalPage, LogicalGrid, DomFlow };

// What a document's page numbering rests on.
enum class PaginationBasis : std::uint8_t {
  PhysicalPages,
  WorkbookSheets,
  SingleLogicalPage,
  RenderedPageBreakMarkers,
  ApplicationMetadata,
  ExplicitBreaks,
  FallbackDefault,
};

// How a primitive's geometry was obtained and in which space it lives.
struct GeometryProvenance {
  ValueOrigin origin = ValueOrigin::Observed;
  GeometrySpace space = GeometrySpace::PhysicalPage;

  bool operator==(const GeometryProvenance&) const = default;
};

// How a document's page count was obtained.
struct PaginationProvenance {
  ValueOrigin origin = ValueOrigin::Observed;
  PaginationBasis basis = PaginationBasis::PhysicalPages;

  bool operator==(const PaginationProvenance&) const = default;
};

namespace structure_source {
// Structure assembled from the format's own hints.
struct HintAssembled {
  bool operator==(const HintAssembled&) const = default;
};
// Structure found by a named heuristic detector.
// The name is held out of line, as a hint's: a node is no larger for it.
struct HeuristicDetected {
  OutOfLine<std::string> detector{};
  float confidence = 0.0f;
  [[nodiscard]] std::string_view name() const noexcept {
    return detector ? std::string_view(*detector) : std::string_view();
  }
  bool operator==(const HeuristicDetected& other) const noexcept {
    return name() == other.name() && confidence == other.confidence;
  }
};
}  // namespace structure_source

// Where a DocumentNode's structure came from.
struct StructureSource
    : TaggedUnion<structure_source::HintAssembled, structure_source::HeuristicDetected> {
  using HintAssembled = structure_source::HintAssembled;
  using HeuristicDetected = structure_source::HeuristicDetected;
  using TaggedUnion::TaggedUnion;

  [[nodiscard]] static StructureSource hint_assembled() { return HintAssembled{}; }
  [[nodiscard]] static StructureSource heuristic(std::string_view detector, float confidence) {
    return HeuristicDetected{std::string(detector), confidence};
  }

  bool operator==(const StructureSource&) const = default;
};

// "observed", "reconstructed", "estimated", "synthetic".
[[nodiscard]] std::string_view to_string(ValueOrigin origin) noexcept;
// "physical-page", "logical-page", "logical-grid", "dom-flow".
[[nodiscard]] std::string_view to_string(GeometrySpace space) noexcept;
// "physical-pages", "workbook-sheets", "single-logical-page", "rendered-page-break-markers",
// "application-metadata", "explicit-breaks", "fallback-default".
[[nodiscard]] std::string_view to_string(PaginationBasis basis) noexcept;
// "hint-assembled", or "heuristic(" detector ", " percent "%)", e.g. heuristic(HeadingDetector, 80%).
[[nodiscard]] std::string to_string(const StructureSource& source);

std::ostream& operator<<(std::ostream& os, ValueOrigin origin);
std::ostream& operator<<(std::ostream& os, GeometrySpace space);
std::ostream& operator<<(std::ostream& os, PaginationBasis basis);
std::ostream& operator<<(std::ostream& os, const StructureSource& source);

}  // namespace kivo::model
