#pragma once
// Diagnostics of one walk over a story part: every warning names its position (story, page or note,
// table cell), repeats are dropped by key, and recurring problems are counted per position so that
// the walk ends with one summary line per place instead of hundreds of warnings. The state lives for
// one walk, so the same problem in the body and in a footnote is reported in both.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "formats/docx/body/story.hpp"
#include "model/warning.hpp"

namespace kivo::formats::docx::body {

// Problems counted per position; each count of 2 or more becomes one summary at the walk's end.
enum class ScopedIssueKind : uint8_t {
  MissingMedia,
  UnresolvedRelationship,
  UnresolvedNumbering,
  UnresolvedStyle,
  HeadingStyleHeuristic,
  MissingReferenceId,
  InternalRelationshipNotSurfaced,
  TrackedDeletionSkipped,
  TrackedInsertionAccepted,
  UnsupportedOlePlaceholder,
  VerticalMergeWithoutRestart,
  VerticalMergeColspanMismatch,
  NoteParagraphMissingStoryId,
  NoteMediaMissingStoryId,
};

// The name used in summary keys ("unresolved_style").
std::string_view issue_name(ScopedIssueKind kind);
// "DOCX {location} contains {count} " followed by the kind's summary text.
std::string summary_message(ScopedIssueKind kind, std::string_view location, uint32_t count);

// A position: the key for de-duplication and counting, the location for messages.
struct WarningScope {
  std::string key;       // "body:page:2", "footnote:7", "header", ...
  std::string location;  // "body flow on page 2", "footnote story 7", "header story", ...
};

// "body flow on page {page}", "header story", "footer story", "footnote story {id}", ... with
// "unknown" for an absent note or comment id.
std::string docx_story_scope_location(StoryKind story, const std::optional<std::string>& story_id,
                                      uint32_t page);
// The story's own scope (without any table cell).
WarningScope media_ambiguity_story_scope(StoryKind story,
                                         const std::optional<std::string>& story_id, uint32_t page);
// The story's scope, extended by the innermost table cell when there is one: key "{key}:{cell key}",
// location "{location} {cell location}".
WarningScope docx_warning_scope(const std::optional<WarningScope>& cell, StoryKind story,
                                const std::optional<std::string>& story_id, uint32_t page);

struct ScopedIssueSummary {
  std::string location;
  uint32_t page = 0;
  uint32_t count = 0;
  ScopedIssueKind kind = ScopedIssueKind::MissingMedia;
};

struct MediaAmbiguitySummary {
  std::string location;
  uint32_t page = 0;
  uint32_t count = 0;
};

// Warnings, de-duplication and per-position counts of one walk. Borrows the decode's warning list.
class WalkDiagnostics {
 public:
  explicit WalkDiagnostics(std::vector<model::Warning>& warnings) : warnings_(warnings) {}

  // Appends a warning unconditionally.
  void add(std::string message, uint32_t page, model::WarningKind kind);
  // Appends the warning only when `key` was not seen before in this walk; true when appended.
  bool push_unique(std::string key, std::string message, uint32_t page, model::WarningKind kind);
  // Counts one occurrence of `kind` at `scope`; the first record fixes the location and the page.
  void record(const WarningScope& scope, uint32_t page, ScopedIssueKind kind);
  // Counts one paragraph whose media-level note or comment attachment is ambiguous.
  void record_media_ambiguity(const WarningScope& scope, uint32_t page);
  // The media-ambiguity summaries, then the scoped-issue summaries, each in key order; only counts
  // of 2 or more give a warning.
  void append_summaries();

  std::vector<model::Warning>& warnings() { return warnings_; }

 private:
  std::vector<model::Warning>& warnings_;
  std::unordered_set<std::string> seen_;
  std::map<std::string, ScopedIssueSummary> issues_;
  std::map<std::string, MediaAmbiguitySummary> media_ambiguity_;
};

}  // namespace kivo::formats::docx::body
