#pragma once
// Removal of pagination artifacts from the text of tagged documents: text marked as a
// pagination artifact in the top or bottom band of a page, and unmarked text that repeats in the
// same band on two or more pages without being bound to the structure tree. The plan is built
// once per document before any page is decoded; each page's spans are then filtered by its rules.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/outcome.hpp"
#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/marked_content.hpp"
#include "formats/pdf/tagged/model.hpp"
#include "formats/pdf/types.hpp"
#include "model/geometry.hpp"
#include "model/warning.hpp"

namespace kivo::formats::pdf::engine {
class Document;
}

namespace kivo::formats::pdf::artifact_text {

struct TextArtifactRule {
  std::string text{};  // normalize_artifact_text of the span's text
  std::optional<std::uint32_t> mcid{};
  bool bottom = false;     // the span lay in the bottom band (else the top band)
  bool heuristic = false;  // found by repetition, not marked
};

struct TextArtifactSuppressionPlan {
  std::map<std::uint32_t, std::vector<TextArtifactRule>> rules{};  // 0-based page index
  // Captures made while planning (index = page), handed on so that those pages are not captured
  // a second time. The first page's is always kept; later pages' while their estimated size stays
  // within kCaptureBudgetBytes.
  std::vector<std::optional<engine::Outcome<engine::PageContent>>> captures{};

  void add_rule(std::uint32_t page, TextArtifactRule rule);
  // The planning capture of a page, moved out; nullopt when none was kept.
  std::optional<engine::Outcome<engine::PageContent>> take_capture(std::size_t page_index);
  // The page's rules, or nullptr when it has none.
  const std::vector<TextArtifactRule>* rules_for(std::uint32_t page) const;
};

// What planning reads of one span: its text, user-space box, MCID and artifact kind.
struct PlanningSpan {
  std::string text{};
  engine::Box box{};
  std::optional<std::uint32_t> mcid{};
  std::optional<marked_content::ArtifactKind> artifact{};
};

// A repeated-text candidate met while planning.
struct HeuristicArtifactCandidate {
  std::string text{};
  std::optional<std::uint32_t> mcid{};
  std::uint32_t page = 0;
  bool bottom = false;
};

// NFC, white-space runs collapsed to one space, ends trimmed; none when nothing remains.
std::optional<std::string> normalize_artifact_text(std::string_view text);

// The planning spans of a capture.
std::vector<PlanningSpan> planning_spans(const engine::PageContent& content);

// Adds the marked rules of one page to `plan` and remembers its repetition candidates.
void plan_page(std::uint32_t page, const model::PageDimensions& dims,
               std::span<const PlanningSpan> spans, const tagged::model::TaggedPdfContext& tagged,
               TextArtifactSuppressionPlan& plan,
               std::vector<HeuristicArtifactCandidate>& candidates);

// Adds a rule for every candidate whose (text, band) occurs on two or more distinct pages.
void add_heuristic_rules(const std::vector<HeuristicArtifactCandidate>& candidates,
                         TextArtifactSuppressionPlan& plan);

// Memory the plan may hold in kept captures (the text, paths and images of pages).
inline constexpr std::size_t kCaptureBudgetBytes = std::size_t{64} << 20;

// Captures every page once and builds the plan. Pages are captured with `page_options` and kept
// in the plan within the budget; once it is spent, text alone is captured and dropped.
TextArtifactSuppressionPlan build_text_artifact_suppression_plan(
    const engine::Document& document, const tagged::model::TaggedPdfContext& tagged,
    std::vector<kivo::model::Warning>& warnings, const engine::CaptureOptions& page_options);

// The spans (page fractions, y down) the rules do not identify, in order; one FilteredArtifact
// warning when any was removed.
std::vector<types::TextSpan> suppress_text_artifacts(std::vector<types::TextSpan> spans,
                                                     std::span<const TextArtifactRule> rules,
                                                     std::uint32_t page,
                                                     std::vector<kivo::model::Warning>& warnings);

}  // namespace kivo::formats::pdf::artifact_text
