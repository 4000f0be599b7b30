/*
 * Builds a document's processability report from its metadata, warnings and page counts. Blockers
 * make the report unprocessable, degradations lower its health, and health is then read from which
 * of the two lists is non-empty. Warnings are tallied by kind in one pass. Each tally above zero
 * then becomes a degradation that carries its count, with three kinds pooled into one. blocked()
 * builds a report for a document that stops before any of this can be measured.
 */
#include "api/processability.hpp"

#include <array>

namespace kivo::api::processability {
namespace {

using model::WarningKind;

// counts has one slot per kind only while MalformedContent stays the enum's highest value, because
// each kind's underlying value is its slot.
constexpr size_t kWarningKinds = static_cast<size_t>(WarningKind::MalformedContent) + 1;

size_t kind_index(WarningKind kind) {
  return static_cast<size_t>(kind);
}

// Blockers outrank degradations: a report with both is Blocked.
Health health_of(const Processability& report) {
  if (!report.blockers.empty())
    return Health::Blocked;
  if (!report.degradations.empty())
    return Health::Degraded;
  return Health::Ok;
}

}  // namespace

std::string_view to_string(Health health) {
  switch (health) {
    case Health::Ok: return "ok";
    case Health::Degraded: return "degraded";
    case Health::Blocked: return "blocked";
  }
  // Reached only for a value outside the enumerators, which then reads as ok.
  return "ok";
}

std::string_view kind_name(const HealthIssue& issue) {
  // index() is the position of the issue's held alternative, so this list must follow the order of
  // the alternatives.
  static constexpr std::array<std::string_view, 15> kNames = {"Encrypted",
                                                              "EmptyContent",
                                                              "DecodeFailed",
                                                              "ApproximatePagination",
                                                              "HeuristicStructure",
                                                              "PartialExtraction",
                                                              "MissingPart",
                                                              "UnresolvedStyle",
                                                              "UnresolvedRelationship",
                                                              "MissingMedia",
                                                              "TruncatedContent",
                                                              "MalformedContent",
                                                              "FilteredArtifact",
                                                              "SuspectedArtifact",
                                                              "OtherWarnings"};
  return kNames[issue.index()];
}

Processability from_inputs(const model::DocumentMetadata& metadata,
                           std::span<const model::Warning> warnings, uint32_t heuristic_pages,
                           uint32_t pages_with_content, bool undecodable_data) {
  // Value-initialised, so a kind with no warnings counts 0.
  std::array<uint64_t, kWarningKinds> counts{};
  for (const model::Warning& warning : warnings) {
    ++counts[kind_index(warning.kind)];
  }
  auto count = [&](WarningKind kind) { return counts[kind_index(kind)]; };

  Processability report;
  // A document without a page has nothing to extract either: it is not processable. Without
  // text because its data could not be decoded, it is not empty: its decode failed.
  if (pages_with_content == 0) {
    if (undecodable_data) {
      report.blockers.push_back(issue::DecodeFailed{});
    } else {
      report.blockers.push_back(issue::EmptyContent{});
    }
  }
  // Any origin other than Observed means the page count was not read directly, and the issue
  // carries the metadata's basis for it.
  if (metadata.pagination.origin != model::ValueOrigin::Observed) {
    report.degradations.push_back(issue::ApproximatePagination{metadata.pagination.basis});
  }
  if (heuristic_pages > 0) {
    report.degradations.push_back(issue::HeuristicStructure{heuristic_pages});
  }
  // Templated lambda: the first argument only names the issue type, and Issue{seen} wraps the
  // tally. For example, 3 MissingPart warnings give MissingPart{3}, and a kind with 0 warnings
  // adds nothing.
  auto add_count = [&]<typename Issue>(Issue, WarningKind kind) {
    if (uint64_t seen = count(kind); seen > 0) {
      report.degradations.push_back(Issue{seen});
    }
  };
  add_count(issue::PartialExtraction{}, WarningKind::PartialExtraction);
  add_count(issue::MissingPart{}, WarningKind::MissingPart);
  add_count(issue::UnresolvedStyle{}, WarningKind::UnresolvedStyle);
  add_count(issue::UnresolvedRelationship{}, WarningKind::UnresolvedRelationship);
  add_count(issue::MissingMedia{}, WarningKind::MissingMedia);
  add_count(issue::TruncatedContent{}, WarningKind::TruncatedContent);
  add_count(issue::MalformedContent{}, WarningKind::MalformedContent);
  add_count(issue::FilteredArtifact{}, WarningKind::FilteredArtifact);
  add_count(issue::SuspectedArtifact{}, WarningKind::SuspectedArtifact);
  // These three kinds have no issue of their own and are summed: 2 UnsupportedElement warnings and
  // 1 TrackedChangeResolved warning give OtherWarnings{3}.
  const uint64_t other = count(WarningKind::UnsupportedElement) +
                         count(WarningKind::UnexpectedStructure) +
                         count(WarningKind::TrackedChangeResolved);
  if (other > 0) {
    report.degradations.push_back(issue::OtherWarnings{other});
  }
  // Counts every warning, whatever its kind.
  report.warning_count = warnings.size();
  report.pages_total = metadata.page_count;
  report.pages_with_content = pages_with_content;
  // Processable exactly when there is no blocker, so a document with no pages with content is
  // never processable.
  report.is_processable = report.blockers.empty();
  report.health = health_of(report);
  return report;
}

// Builds a report for a document stopped before extraction: the given blocker alone, the
// metadata's page count, and the other fields as Processability's defaults leave them.
Processability blocked(const model::DocumentMetadata& metadata, HealthIssue blocker) {
  Processability report;
  report.blockers.push_back(std::move(blocker));
  report.pages_total = metadata.page_count;
  report.is_processable = false;
  report.health = Health::Blocked;
  return report;
}

}  // namespace kivo::api::processability
