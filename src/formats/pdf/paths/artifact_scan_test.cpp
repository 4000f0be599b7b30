/*
 * Tests the artifact path scan end to end on one-page PDFs built from content-stream text, and
 * tests the geometry helpers directly. scan builds and opens the document, runs
 * scan_page_artifact_paths on page 0 and keeps the warning messages. describe reduces the
 * candidates to shape/label words, so each case compares a single string. The cases cover
 * marked-content nesting, matrix handling, the choice between line and rectangle, too-complex
 * counting, form XObjects, the walk's budgets and unparsable content.
 */
#include "formats/pdf/paths/artifact_scan.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/content_walk.hpp"
#include "formats/pdf/engine/content_reader.hpp"
#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/test_pdf.hpp"

namespace kivo::formats::pdf::paths {
namespace {

using decode::paths::LineItem;
using decode::paths::RectItem;
using kivo::model::Warning;
using marked_content::ArtifactKind;

struct ScanResult {
  std::optional<std::vector<ArtifactPathCandidate>> candidates;
  std::vector<std::string> warnings;
};

// resources defaults to an empty dictionary. extra adds further objects, such as the forms made by
// testing::form_object.
ScanResult scan(const std::string& content, const std::string& resources = "<< >>",
                const std::vector<std::string>& extra = {}) {
  engine::Outcome<engine::Document> document =
      engine::Document::open(testing::one_page_pdf(content, resources, extra));
  EXPECT_TRUE(document.ok());
  std::vector<Warning> warnings;
  ScanResult result;
  // No cached resources are passed (nullptr), and the page index and page number are both 0.
  result.candidates = scan_page_artifact_paths(*document, 0, 0, warnings, nullptr);
  for (const Warning& warning : warnings)
    result.warnings.push_back(warning.message);
  return result;
}

// A one-line description of the candidates: "line/artifact" or "rect/background" per entry.
std::string describe(const std::vector<ArtifactPathCandidate>& candidates) {
  std::string out;
  for (const ArtifactPathCandidate& candidate : candidates) {
    if (!out.empty())
      out += " ";
    out += std::holds_alternative<LineItem>(candidate.item) ? "line/" : "rect/";
    out += marked_content::artifact_label(candidate.kind);
  }
  return out;
}

// Repeats the wording built in scan_page_artifact_paths, so a change to that message must be made
// in both places.
std::string too_complex(int n, const std::string& list) {
  return "Detected " + std::to_string(n) +
         " explicit PDF vector artifact path(s) too complex to correlate precisely; leaving them "
         "unfiltered (" +
         list + ")";
}

TEST(VectorArtifactScan, Cases) {
  // A BDC with /Type /Pagination /Subtype /Header is expected to carry the label pagination/header
  // in the cases below.
  const std::string header = "/Artifact <</Type /Pagination /Subtype /Header>> BDC ";
  struct Case {
    const char* name;
    std::string content;
    std::string want;
    std::vector<std::string> warnings;
  };
  // In "filled line", the two-point path is painted by f and is not stroked, so it is counted
  // rather than kept. In "curve inside and outside", the curve drawn outside any artifact is
  // neither kept nor counted, so only one curve is reported.
  const Case cases[] = {
      {"no marked content", "72 700 m 300 700 l S", "", {}},
      {"stroked line in BMC Artifact",
       "/Artifact BMC 72 700 m 300 700 l S EMC",
       "line/artifact",
       {}},
      {"filled line is too complex",
       "/Artifact BMC 72 700 m 300 700 l f EMC",
       "",
       {too_complex(1, "1 artifact")}},
      {"thin filled box",
       header + "72 700 100 1 re f EMC",
       "",
       {too_complex(1, "1 pagination/header")}},
      {"thin stroked box is a line",
       header + "72 700 100 1 re S EMC",
       "line/pagination/header",
       {}},
      {"turned polygon fails the axis test",
       "/Artifact BMC 0.866 0.5 -0.5 0.866 0 0 cm 100 100 m 200 100 l 200 200 l 100 200 l h S EMC",
       "",
       {too_complex(1, "1 artifact")}},
      {"turned re gives its surrounding box",
       "/Artifact <</Type /Background>> BDC 0.866 0.5 -0.5 0.866 0 0 cm 100 100 100 100 re f EMC",
       "rect/background",
       {}},
      {"curve inside and outside",
       "10 10 m 20 20 30 30 40 10 c S /Artifact BMC 10 10 m 20 20 30 30 40 10 c S EMC",
       "",
       {too_complex(1, "1 artifact")}},
      {"MCID nested in an artifact",
       "/Artifact BMC /P <</MCID 0>> BDC 72 60 m 540 60 l S EMC EMC",
       "line/artifact",
       {}},
      {"labels in byte order",
       "/Artifact <</Type /Layout>> BDC 1 1 m 2 2 3 3 4 1 c S 1 1 m 2 2 3 3 4 1 c S EMC "
       "/Artifact <</Type /Background>> BDC 1 1 m 2 2 3 3 4 1 c S EMC",
       "",
       {too_complex(3, "1 background, 2 layout")}},
      {"unbalanced EMC and Q are ignored",
       "EMC Q /Artifact BMC 72 60 m 540 60 l S EMC",
       "line/artifact",
       {}},
  };
  // ASSERT_TRUE inside the loop ends the whole test at the first case that fails to scan.
  for (const Case& c : cases) {
    const ScanResult result = scan(c.content);
    ASSERT_TRUE(result.candidates) << c.name;
    EXPECT_EQ(describe(*result.candidates), c.want) << c.name;
    EXPECT_EQ(result.warnings, c.warnings) << c.name;
  }
}

TEST(VectorArtifactScan, RectangleGeometryInUserSpace) {
  // The box is reported after the cm: corners (5,5) and (105,55), scaled by 2 and shifted by
  // (10,20), become 20,30 and 220,130.
  const ScanResult result = scan("/Artifact BMC 2 0 0 2 10 20 cm 5 5 100 50 re S EMC");
  ASSERT_TRUE(result.candidates);
  ASSERT_EQ(result.candidates->size(), 1U);
  const auto& rect = std::get<RectItem>(result.candidates->front().item);
  EXPECT_FLOAT_EQ(rect.x, 20.0f);
  EXPECT_FLOAT_EQ(rect.y, 30.0f);
  EXPECT_FLOAT_EQ(rect.width, 200.0f);
  EXPECT_FLOAT_EQ(rect.height, 100.0f);
}

TEST(VectorArtifactScan, FormXObjects) {
  // The form draws an artifact rule under its own matrix and leaves its marked content open.
  const ScanResult inside_form =
      scan("/Artifact BMC /F1 Do EMC 72 60 m 540 60 l S", "<< /XObject << /F1 5 0 R >> >>",
           {testing::form_object("BMC 0 0 m 100 0 l S", "/Matrix [1 0 0 1 50 700]")});
  ASSERT_TRUE(inside_form.candidates);
  ASSERT_EQ(inside_form.candidates->size(), 1U);  // the page's own rule is outside any artifact
  const auto& line = std::get<LineItem>(inside_form.candidates->front().item);
  // The form's line (0,0)-(100,0) is shifted by the translation (50,700) in its /Matrix.
  EXPECT_FLOAT_EQ(line.x0, 50.0f);
  EXPECT_FLOAT_EQ(line.y0, 700.0f);
  EXPECT_FLOAT_EQ(line.x1, 150.0f);

  // A form that draws itself is followed once.
  const ScanResult cyclic =
      scan("/F1 Do", "<< /XObject << /F1 5 0 R >> >>",
           {testing::form_object("/Artifact BMC 0 0 m 100 0 l S EMC /F1 Do",
                                 "/Resources << /XObject << /F1 5 0 R >> >>")});
  // Only one candidate, from the first drawing: the form's call to itself is not followed again.
  ASSERT_TRUE(cyclic.candidates);
  EXPECT_EQ(cyclic.candidates->size(), 1U);

  // A chain of 60 nested forms is followed to a bounded depth and never exhausts the stack.
  std::vector<std::string> chain;
  for (int level = 0; level < 60; ++level) {
    const std::string next = std::to_string(6 + level);
    chain.push_back(testing::form_object("/Artifact BMC 0 0 m 100 0 l S EMC /N Do",
                                         "/Resources << /XObject << /N " + next + " 0 R >> >>"));
  }
  const ScanResult deep = scan("/N Do", "<< /XObject << /N 5 0 R >> >>", chain);
  ASSERT_TRUE(deep.candidates);
  // Each level that is followed adds one line. The count therefore shows that at least two levels
  // were followed and none beyond FormGuard::kMaxDepth.
  EXPECT_GT(deep.candidates->size(), 1U);
  EXPECT_LE(deep.candidates->size(), engine::FormGuard::kMaxDepth);

  // A form whose content cannot be parsed is reported and skipped; the page's candidates stand.
  const ScanResult broken =
      scan("/F1 Do /Artifact BMC 72 60 m 540 60 l S EMC", "<< /XObject << /F1 5 0 R >> >>",
           {testing::form_object("/Artifact BMC 0 0 m 9 0 l S EMC (unterminated")});
  // The broken form contributes a warning but no candidate, while the page's own artifact line
  // after it is still found.
  ASSERT_TRUE(broken.candidates);
  EXPECT_EQ(broken.candidates->size(), 1U);
  ASSERT_EQ(broken.warnings.size(), 1U);
  EXPECT_TRUE(broken.warnings[0].starts_with(
      "Failed to parse Form XObject content while scanning PDF vector artifacts: "));
}

TEST(VectorArtifactScan, UnparsableContentLeavesThePageUnfiltered) {
  const ScanResult result = scan("/Artifact BMC 72 60 m 540 60 l S EMC (unterminated");
  // Unlike a broken form, unparsable page content makes the whole result nullopt, with one
  // warning.
  EXPECT_FALSE(result.candidates);
  ASSERT_EQ(result.warnings.size(), 1U);
  EXPECT_TRUE(result.warnings[0].starts_with(
      "Failed to parse page content while scanning PDF vector artifacts: "));
}

TEST(VectorArtifactScan, BudgetStopsTheScanBeforeTheRestIsParsed) {
  // The artifact first, then more operators than the budget holds, then a string never closed:
  // read operator by operator, the scan stops at the budget, keeps what it found and never
  // meets the broken end (nor holds the operators it has passed).
  std::string content = "/Artifact BMC 72 60 m 540 60 l S EMC\n";
  // count runs from 0 to kPageWorkItems inclusive, one n more than the budget holds. Each n is a
  // complete operator that adds no candidate.
  for (std::size_t count = 0; count <= engine::kPageWorkItems; ++count)
    content += "n\n";
  content += "(unterminated";
  const ScanResult result = scan(content);
  ASSERT_TRUE(result.candidates);
  EXPECT_EQ(describe(*result.candidates), "line/artifact");
  ASSERT_EQ(result.warnings.size(), 1U);
  // The budget message is the only warning: no parse failure is reported for the unterminated
  // string.
  EXPECT_EQ(result.warnings[0],
            "Stopped scanning PDF vector artifacts after 2000000 operators or 10000 Form XObjects");
}

TEST(VectorArtifactScan, StreamHoldingMoreThanTheScanReadsStopsItAtTheCut) {
  // A string longer than the bytes a scan decodes of one stream: the scan keeps what it found
  // before it and stops at the cut, rather than decoding the rest or failing on the string.
  std::string content = "/Artifact BMC 72 60 m 540 60 l S EMC\n(";
  // The string alone fills kMaxStreamBytes, so the cut falls inside it, after the artifact line.
  content.append(content_walk::kMaxStreamBytes, 'x');
  content += ") Tj\n";
  const ScanResult result = scan(content);
  ASSERT_TRUE(result.candidates);
  EXPECT_EQ(describe(*result.candidates), "line/artifact");
  EXPECT_EQ(result.warnings, std::vector<std::string>{
                                 "Stopped scanning PDF vector artifacts after the first 67108864 "
                                 "bytes of a content stream"});
}

TEST(VectorArtifactScan, CandidateGeometry) {
  using Kind = PathSegment::Kind;
  const CurrentPath reversed{{{Kind::MoveTo, 300, 50}, {Kind::LineTo, 100, 50}}, false};
  // Stroked, the two-point path gives a line with x ordered low to high. Filled, the same path
  // gives nothing.
  const std::optional<PdfPathItem> line = build_artifact_path_candidate(reversed, true);
  ASSERT_TRUE(line);
  EXPECT_FLOAT_EQ(std::get<LineItem>(*line).x0, 100.0f);
  EXPECT_FALSE(build_artifact_path_candidate(reversed, false));

  const PathSegment square[] = {{Kind::MoveTo, 0, 0},
                                {Kind::LineTo, 10.05f, 0},
                                {Kind::LineTo, 10, 10},
                                {Kind::LineTo, 0, 10},
                                {Kind::Close}};
  const std::optional<std::array<float, 4>> box = axis_aligned_rectangle_bbox(square);
  ASSERT_TRUE(box);
  // The first edge changes x by 0.05 and y by 0, within the 0.1 tolerance, so the square passes
  // and its width keeps the 10.05.
  EXPECT_FLOAT_EQ((*box)[2], 10.05f);
  const PathSegment skewed[] = {{Kind::MoveTo, 0, 0},
                                {Kind::LineTo, 10, 0.5f},
                                {Kind::LineTo, 10, 10},
                                {Kind::LineTo, 0, 10}};
  // The first edge changes x by 10 and y by 0.5, neither within 0.1, so no box is returned.
  EXPECT_FALSE(axis_aligned_rectangle_bbox(skewed));
}

}  // namespace
}  // namespace kivo::formats::pdf::paths
