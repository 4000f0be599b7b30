#pragma once
// The processability report: can this document's content be extracted, and how cleanly?

#include "model/metadata.hpp"
#include "model/provenance.hpp"
#include "model/tagged_union.hpp"
#include "model/warning.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kivo::api::processability {

enum class Health : uint8_t { Ok, Degraded, Blocked };

// "ok", "degraded", "blocked".
std::string_view to_string(Health health);

namespace issue {
struct Encrypted {
  bool operator==(const Encrypted&) const = default;
};
struct EmptyContent {
  bool operator==(const EmptyContent&) const = default;
};
struct DecodeFailed {
  bool operator==(const DecodeFailed&) const = default;
};
struct ApproximatePagination {
  model::PaginationBasis basis{};
  bool operator==(const ApproximatePagination&) const = default;
};
struct HeuristicStructure {
  uint32_t pages = 0;
  bool operator==(const HeuristicStructure&) const = default;
};
// The warning-count issues, each carrying how many warnings of its kind were seen.
template <int Tag>
struct Count {
  uint64_t count = 0;
  bool operator==(const Count&) const = default;
};
using PartialExtraction = Count<5>;
using MissingPart = Count<6>;
using UnresolvedStyle = Count<7>;
using UnresolvedRelationship = Count<8>;
using MissingMedia = Count<9>;
using TruncatedContent = Count<10>;
using MalformedContent = Count<11>;
using FilteredArtifact = Count<12>;
using SuspectedArtifact = Count<13>;
using OtherWarnings = Count<14>;
}  // namespace issue

// One blocker or degradation; index() is the variant number (0 Encrypted .. 14 OtherWarnings).
using HealthIssue =
    model::TaggedUnion<issue::Encrypted, issue::EmptyContent, issue::DecodeFailed,
                       issue::ApproximatePagination, issue::HeuristicStructure,
                       issue::PartialExtraction, issue::MissingPart, issue::UnresolvedStyle,
                       issue::UnresolvedRelationship, issue::MissingMedia, issue::TruncatedContent,
                       issue::MalformedContent, issue::FilteredArtifact, issue::SuspectedArtifact,
                       issue::OtherWarnings>;

// The variant's name, e.g. "HeuristicStructure".
std::string_view kind_name(const HealthIssue& issue);

struct Processability {
  Health health = Health::Ok;
  bool is_processable = true;  // no blockers
  uint32_t pages_total = 0;
  uint32_t pages_with_content = 0;
  uint64_t warning_count = 0;  // structure-result warnings of every kind
  std::vector<HealthIssue> blockers;
  std::vector<HealthIssue> degradations;
};

// Classifies a document from its metadata, its structure-result warnings, the number of pages on
// which heuristics ran and the number of pages with non-blank text. `undecodable_data`: the
// reader met data it cannot decode; a document without text is then blocked as DecodeFailed,
// not as EmptyContent.
Processability from_inputs(const model::DocumentMetadata& metadata,
                           std::span<const model::Warning> warnings, uint32_t heuristic_pages,
                           uint32_t pages_with_content, bool undecodable_data = false);

// A blocked report with one blocker and no degradations.
Processability blocked(const model::DocumentMetadata& metadata, HealthIssue blocker);

}  // namespace kivo::api::processability
