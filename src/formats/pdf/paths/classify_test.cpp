/*
 * Tests the artifact path filter. A table of single-shape cases checks how many drawings
 * filter_artifact_paths keeps, and that a warning appears exactly when something was removed. A
 * mixed page checks match_artifact_paths' removal total, its per-label counts and which drawing
 * survives. The same page then checks the warning's text, page and kind, and shows that a missing
 * candidate list filters nothing.
 */
#include "formats/pdf/paths/classify.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kivo::formats::pdf::paths::classify {
namespace {

using decode::paths::LineItem;
using decode::paths::RectItem;
using kivo::model::Warning;
using marked_content::ArtifactKind;

// The trailing fields are fixed values; matching reads only the geometry, so they never change a
// result.
PdfPathItem line(float x0, float y0, float x1, float y1) {
  return LineItem{x0, y0, x1, y1, 1.0f, {}};
}
PdfPathItem rect(float x, float y, float w, float h) {
  return RectItem{x, y, w, h, 1.0f, std::nullopt, std::nullopt};
}
// Unspecified by default, so the table cases do not depend on artifact labels.
ArtifactPathCandidate candidate(PdfPathItem item, ArtifactKind kind = ArtifactKind::Unspecified) {
  return ArtifactPathCandidate{std::move(item), kind};
}

TEST(VectorArtifactFilter, Matching) {
  struct Case {
    const char* name;
    std::vector<PdfPathItem> items;
    std::vector<ArtifactPathCandidate> candidates;
    std::size_t kept;
  };
  // Expected counts traced through the tolerance: the first case's two candidates remove two of
  // the three equal lines; 0.9 is within 1 unit while 1.1 and 1.5 are not. In the two cross-shape
  // cases the line and rectangle cover the same span but still differ in variant. The "no
  // candidates" case passes an engaged but empty list.
  const Case cases[] = {
      {"one candidate per drawing",
       {line(10, 50, 100, 50), line(10, 50, 100, 50), line(10, 50, 100, 50)},
       {candidate(line(10, 50, 100, 50)), candidate(line(10, 50, 100, 50))},
       1},
      {"reversed direction matches",
       {line(100, 50, 10, 50)},
       {candidate(line(10, 50, 100, 50))},
       0},
      {"rectangle 0.9 wider", {rect(10, 10, 100.9f, 20)}, {candidate(rect(10, 10, 100, 20))}, 0},
      {"rectangle 1.1 wider", {rect(10, 10, 101.1f, 20)}, {candidate(rect(10, 10, 100, 20))}, 1},
      {"x off by 1.5", {rect(11.5f, 10, 100, 20)}, {candidate(rect(10, 10, 100, 20))}, 1},
      {"a line never matches a rectangle",
       {line(10, 10, 110, 10)},
       {candidate(rect(10, 10, 100, 0))},
       1},
      {"a rectangle never matches a line",
       {rect(10, 10, 100, 0.5f)},
       {candidate(line(10, 10, 110, 10.5f))},
       1},
      {"NaN never matches",
       {rect(std::nanf(""), 10, 100, 20)},
       {candidate(rect(10, 10, 100, 20))},
       1},
      {"no candidates", {line(10, 50, 100, 50)}, {}, 1},
  };
  for (const Case& c : cases) {
    std::vector<Warning> warnings;
    // c.items is copied into the by-value parameter, so it keeps its size for the comparison
    // below.
    const std::vector<PdfPathItem> kept = filter_artifact_paths(c.items, c.candidates, 0, warnings);
    EXPECT_EQ(kept.size(), c.kept) << c.name;
    // One warning when anything was removed, none otherwise.
    EXPECT_EQ(warnings.size(), kept.size() < c.items.size() ? 1U : 0U) << c.name;
  }
}

// Candidate order differs from drawing order. The y=720 line skips the unused y=700 candidate,
// which does not match it, and takes the third candidate. The rectangle takes the second, and the
// later y=700 line takes the first, leaving only the y=400 line.
TEST(VectorArtifactFilter, CountsByLabelAndWarning) {
  const std::vector<ArtifactPathCandidate> candidates = {
      candidate(line(0, 700, 600, 700), ArtifactKind::PaginationHeader),
      candidate(rect(0, 0, 612, 792), ArtifactKind::Background),
      candidate(line(0, 720, 600, 720), ArtifactKind::PaginationHeader)};
  std::vector<PdfPathItem> items = {line(0, 720, 600, 720), line(0, 400, 600, 400),
                                    rect(0, 0, 612, 792), line(0, 700, 600, 700)};
  // Fresh accumulators, since match_artifact_paths adds to whatever they hold.
  std::vector<bool> used;
  std::size_t removed = 0;
  std::map<std::string, std::uint64_t> counts;
  const std::vector<PdfPathItem> kept =
      match_artifact_paths(items, candidates, used, removed, counts);
  ASSERT_EQ(kept.size(), 1U);
  EXPECT_FLOAT_EQ(std::get<LineItem>(kept[0]).y0, 400.0f);
  EXPECT_EQ(removed, 3U);
  // Counts are keyed by artifact label text, with two header lines under one label.
  EXPECT_EQ(counts,
            (std::map<std::string, std::uint64_t>{{"background", 1}, {"pagination/header", 2}}));

  std::vector<Warning> warnings;
  // items is unchanged by the earlier call, which took its own copy, so the same three removals
  // recur.
  filter_artifact_paths(items, candidates, 4, warnings);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0].message,
            "Filtered 3 PDF vector artifact(s) on this page (1 background, 2 pagination/header)");
  EXPECT_EQ(warnings[0].page, 4U);
  EXPECT_EQ(warnings[0].kind, kivo::model::WarningKind::FilteredArtifact);

  // A failed scan (no candidate list) filters nothing.
  warnings.clear();
  // nullopt stands for a failed scan and returns every item with no warning.
  EXPECT_EQ(filter_artifact_paths(items, std::nullopt, 0, warnings).size(), items.size());
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace kivo::formats::pdf::paths::classify
