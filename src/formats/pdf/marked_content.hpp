#pragma once
// What a page's content stream says about one marked-content sequence (BDC/BMC ... EMC): its
// MCID, whether it is an artifact, and the artifact's classification.

#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/pdf/engine/object.hpp"
#include "formats/pdf/engine/page_tree.hpp"

namespace kivo::formats::pdf::engine {
struct MarkedContent;
}

namespace kivo::formats::pdf::marked_content {

// Artifact classification; the first five values are the pagination family.
enum class ArtifactKind : std::uint8_t {
  PaginationHeader,
  PaginationFooter,
  PaginationWatermark,
  PaginationPageNumber,
  PaginationOther,
  Layout,
  Page,
  Background,
  Unspecified,
};

// "pagination/header", ..., "layout", "page", "background", "artifact".
std::string_view artifact_label(ArtifactKind kind);

constexpr bool is_pagination(ArtifactKind kind) {
  return kind < ArtifactKind::Layout;
}

struct MarkedContentContext {
  std::optional<std::uint32_t> mcid{};
  bool is_artifact = false;
  ArtifactKind artifact_kind = ArtifactKind::Unspecified;
};

// True when the tag is "Artifact" compared without regard to ASCII case.
bool is_artifact_tag(std::string_view tag);

// The kind from an artifact's /Type and /Subtype names, lower-cased; none (or a value that is not
// a name) is passed as nullopt.
ArtifactKind classify_artifact(std::optional<std::string_view> type,
                               std::optional<std::string_view> subtype);

// The record of a BDC operator: `properties` is its property-list operand (inline dictionary,
// name of a /Properties resource, or reference), `resources` the resources in force.
MarkedContentContext build_marked_content_context(std::string_view tag,
                                                  const engine::Object& properties,
                                                  const engine::Object& resources,
                                                  const engine::ObjectLoader& load);

// The record of a BMC operator: no MCID, kind Unspecified.
MarkedContentContext bmc_context(std::string_view tag);

// The artifact kind of content the capture recorded, or nullopt when it is not an artifact.
std::optional<ArtifactKind> artifact_kind_of(const engine::MarkedContent& marked);

}  // namespace kivo::formats::pdf::marked_content
