/*
 * Implements the diagnostics declared alongside. A fixed table maps each ScopedIssueKind, using
 * the enum value as the index, to a key name, the WarningKind of its summary and the summary text.
 * The scope helpers turn a story, its optional note or comment id and the page into a key for
 * counting and a readable location, and can extend both with a table cell. WalkDiagnostics appends
 * plain warnings, drops repeats by key, and counts scoped issues and media ambiguities per key.
 * append_summaries must run after the walk's records: it turns each count of 2 or more into one
 * warning, then clears both tallies.
 */
#include "formats/docx/body/warnings.hpp"

#include <array>
#include <limits>

#include "model/str_cat.hpp"

namespace kivo::formats::docx::body {

namespace {

using model::str_cat;
using model::WarningKind;

// One row per ScopedIssueKind. name goes into the count keys, summary_kind becomes the WarningKind
// of the summary warning, and summary_text ends the summary message.
struct IssueInfo {
  std::string_view name;
  WarningKind summary_kind;
  std::string_view summary_text;
};

// Indexed by the enum's underlying value, so the rows must stay in the order of ScopedIssueKind's
// 14 enumerators. Several kinds share a summary WarningKind, such as PartialExtraction or
// TrackedChangeResolved, but their names differ, so their counts stay separate.
constexpr std::array<IssueInfo, 14> kIssues = {{
    {"missing_media", WarningKind::MissingMedia,
     "missing media references; some image targets could not be loaded"},
    {"unresolved_relationship", WarningKind::UnresolvedRelationship,
     "unresolved relationships; some hyperlink or drawing targets could not be resolved"},
    {"unresolved_numbering", WarningKind::PartialExtraction,
     "paragraphs referencing unresolved numbering definitions"},
    {"unresolved_style", WarningKind::UnresolvedStyle, "paragraphs referencing unknown styles"},
    {"heading_style_heuristic", WarningKind::HeuristicInference,
     "paragraphs promoted to headings via style-name heuristic"},
    {"missing_reference_id", WarningKind::MalformedContent,
     "malformed note/comment references missing w:id"},
    {"internal_relationship_not_surfaced", WarningKind::PartialExtraction,
     "internal hyperlink relationships that are not surfaced as link hints"},
    {"tracked_deletion_skipped", WarningKind::TrackedChangeResolved,
     "skipped deletions from tracked changes"},
    {"tracked_insertion_accepted", WarningKind::TrackedChangeResolved,
     "accepted insertions from tracked changes"},
    {"unsupported_ole_placeholder", WarningKind::UnsupportedElement,
     "embedded OLE objects emitted as placeholder primitives"},
    {"vertical_merge_without_restart", WarningKind::PartialExtraction,
     "vertical merge continuations without a matching restart cell"},
    {"vertical_merge_colspan_mismatch", WarningKind::PartialExtraction,
     "vertical merge continuations whose colspan differs from the restart cell"},
    {"note_paragraph_missing_story_id", WarningKind::PartialExtraction,
     "note paragraphs emitted without a footnote/endnote id"},
    {"note_media_missing_story_id", WarningKind::PartialExtraction,
     "note media items emitted without a footnote/endnote id"},
}};

// There is no bounds check, so kind must be one of the enumerators, giving an index in 0..13.
const IssueInfo& info(ScopedIssueKind kind) {
  return kIssues[static_cast<size_t>(kind)];
}

// Stops at UINT32_MAX instead of wrapping to 0, so a very long run of records can never drop a
// count back below the summary threshold of 2.
uint32_t saturating_increment(uint32_t value) {
  return value == std::numeric_limits<uint32_t>::max() ? value : value + 1;
}

}  // namespace

std::string_view issue_name(ScopedIssueKind kind) {
  return info(kind).name;
}

// Example: UnresolvedStyle with location "body flow on page 3" and count 5 gives "DOCX body flow
// on page 3 contains 5 paragraphs referencing unknown styles".
std::string summary_message(ScopedIssueKind kind, std::string_view location, uint32_t count) {
  return str_cat("DOCX ", location, " contains ", std::to_string(count), " ",
                 info(kind).summary_text);
}

WarningScope media_ambiguity_story_scope(StoryKind story,
                                         const std::optional<std::string>& story_id,
                                         uint32_t page) {
  // An absent note or comment id becomes "unknown" in both the key and the location. Body, header
  // and footer scopes never use the id.
  const std::string_view id = story_id ? std::string_view(*story_id) : "unknown";
  switch (story) {
    // Only the body is split by page: page 2 gives key "body:page:2" and location "body flow on
    // page 2". Headers and footers share one scope on every page, and note and comment stories are
    // keyed by id instead.
    case StoryKind::Body: {
      const std::string number = std::to_string(page);
      return {str_cat("body:page:", number), str_cat("body flow on page ", number)};
    }
    case StoryKind::Header: return {"header", "header story"};
    case StoryKind::Footer: return {"footer", "footer story"};
    case StoryKind::Footnotes: return {str_cat("footnote:", id), str_cat("footnote story ", id)};
    case StoryKind::Endnotes: return {str_cat("endnote:", id), str_cat("endnote story ", id)};
    case StoryKind::Comments: return {str_cat("comment:", id), str_cat("comment story ", id)};
  }
  // Reached only for a StoryKind value the switch does not name; every such value then shares the
  // empty key.
  return {};
}

std::string docx_story_scope_location(StoryKind story, const std::optional<std::string>& story_id,
                                      uint32_t page) {
  return media_ambiguity_story_scope(story, story_id, page).location;
}

// Example: a footnote with id "7" and a cell whose key is K and location is L gives key
// "footnote:7:K" and location "footnote story 7 L". Without a cell it is the plain story scope.
WarningScope docx_warning_scope(const std::optional<WarningScope>& cell, StoryKind story,
                                const std::optional<std::string>& story_id, uint32_t page) {
  WarningScope scope = media_ambiguity_story_scope(story, story_id, page);
  if (cell) {
    scope.key = str_cat(scope.key, ":", cell->key);
    scope.location = str_cat(scope.location, " ", cell->location);
  }
  return scope;
}

// Appends straight to the borrowed list, so warnings appear in call order, and summaries come
// after everything added before append_summaries.
void WalkDiagnostics::add(std::string message, uint32_t page, WarningKind kind) {
  warnings_.push_back(model::Warning{std::move(message), page, kind});
}

bool WalkDiagnostics::push_unique(std::string key, std::string message, uint32_t page,
                                  WarningKind kind) {
  // seen_ is never cleared, not even by append_summaries, so a key stays suppressed for the whole
  // life of this object. A repeated key returns false and its message is dropped.
  if (!seen_.insert(std::move(key)).second)
    return false;
  add(std::move(message), page, kind);
  return true;
}

void WalkDiagnostics::record(const WarningScope& scope, uint32_t page, ScopedIssueKind kind) {
  // The count key joins the scope key and the issue name, for example
  // "body:page:2:unresolved_style", so each kind is counted separately per scope. The ordered map
  // then yields the summaries in key order.
  auto [entry, inserted] =
      issues_.try_emplace(str_cat(scope.key, ":", issue_name(kind)), ScopedIssueSummary{});
  // Only the first record for a key sets the location and the page. Later records only raise the
  // count, even if they come from another page, as in a header scope shared by all pages.
  if (inserted)
    entry->second = ScopedIssueSummary{scope.location, page, 0, kind};
  entry->second.count = saturating_increment(entry->second.count);
}

// Media ambiguity has a single kind, so the scope key alone is the count key.
void WalkDiagnostics::record_media_ambiguity(const WarningScope& scope, uint32_t page) {
  auto [entry, inserted] = media_ambiguity_.try_emplace(scope.key, MediaAmbiguitySummary{});
  if (inserted)
    entry->second = MediaAmbiguitySummary{scope.location, page, 0};
  entry->second.count = saturating_increment(entry->second.count);
}

// Counts of 1 are skipped: a summary is emitted only when the same key was recorded at least
// twice.
void WalkDiagnostics::append_summaries() {
  for (const auto& [key, summary] : media_ambiguity_) {
    if (summary.count < 2)
      continue;
    add(str_cat("DOCX ", summary.location, " contains ", std::to_string(summary.count),
                " paragraphs where media-level note/comment attachment is ambiguous"),
        summary.page, WarningKind::PartialExtraction);
  }
  for (const auto& [key, summary] : issues_) {
    if (summary.count < 2)
      continue;
    add(summary_message(summary.kind, summary.location, summary.count), summary.page,
        info(summary.kind).summary_kind);
  }
  // Clearing both maps means a second call adds no repeated summaries and later records start
  // again from zero; the de-duplication set is kept.
  media_ambiguity_.clear();
  issues_.clear();
}

}  // namespace kivo::formats::docx::body
