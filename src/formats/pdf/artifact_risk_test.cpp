/*
 * Tests ArtifactRiskCollector through `run`, which feeds each page's path items on a 1000 x 1000
 * page and then collects the warnings. Every page gets the same tagged context holding one reading
 * item. A table of cases checks which repeated lines and rectangles in the top or bottom band are
 * expected to warn. A second test checks the message text, the page numbers and the warning kind.
 */
#include "formats/pdf/artifact_risk.hpp"

#include <gtest/gtest.h>

namespace kivo::formats::pdf::artifact_risk {
namespace {

using decode::paths::LineItem;
using decode::paths::PdfPathItem;
using decode::paths::RectItem;
using kivo::model::Warning;

// A 1000 x 1000 page, so that user-space units are thousandths of the page.
kivo::model::PageDimensions square_page() {
  kivo::model::PageDimensions dims;
  dims.media_box = dims.crop_box = kivo::model::RawBox{0, 0, 1000, 1000};
  dims.effective_width = dims.effective_height = 1000;
  return dims;
}

// One default reading item is enough for the page to count as a page with reading items, which
// note_paths needs before it records anything.
tagged::model::TaggedPageContext page_with_items() {
  tagged::model::TaggedPageContext page;
  page.reading_items.emplace_back(tagged::model::ContentItem{});
  return page;
}

// A horizontal line whose top lies `top` below the top of the page (fractions).
PdfPathItem rule(float x, float top, float length, float width = 1.0f) {
  // User space has y pointing up, so a rule 0.05 below the top of the page gets y = 1000 * 0.95 =
  // 950.
  const float y = 1000.0f * (1.0f - top);
  return LineItem{1000.0f * x, y, 1000.0f * (x + length), y, width, {}};
}

PdfPathItem band(float top, float w, float h, float stroke_width,
                 std::optional<decode::paths::Rgb8> fill) {
  // The rectangle's lower-left y is its top minus its height, both measured down from the top. For
  // example, top 0.9 with h 0.1 gives y = 1000 * (1 - 0.9 - 0.1) = 0, flush with the bottom edge.
  return RectItem{100.0f, 1000.0f * (1.0f - top - h),  1000.0f * w, 1000.0f * h, stroke_width,
                  fill,   decode::paths::Rgb8{0, 0, 0}};
}

std::vector<Warning> run(const std::vector<std::vector<PdfPathItem>>& pages, bool tagged = true) {
  const tagged::model::TaggedPageContext context = page_with_items();
  ArtifactRiskCollector collector;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    // Page numbers are 0-based positions in `pages`, and every page shares one context pointer, so
    // an empty inner vector is still a tagged page with reading items.
    collector.note_paths(pages[page], square_page(), static_cast<std::uint32_t>(page), tagged,
                         &context);
  }
  std::vector<Warning> warnings;
  collector.emit_warnings(warnings);
  return warnings;
}

TEST(ArtifactRisk, RepeatedBandPatterns) {
  struct Case {
    const char* name;
    std::vector<std::vector<PdfPathItem>> pages;
    std::size_t warnings;
  };
  // Counts are warnings, one per page that carries the pattern. The first case therefore expects 2
  // (pages 0 and 2) even though page 0 draws the rule twice. In the thousandths cases, x = 100.4
  // and 100.1 are expected to share a recorded position, while 100.4 and 100.6 are expected to
  // differ.
  const Case cases[] = {
      {"rule on pages 0 and 2, twice on page 0",
       {{rule(0.1f, 0.05f, 0.3f), rule(0.1f, 0.05f, 0.3f)}, {}, {rule(0.1f, 0.05f, 0.3f)}},
       2},
      {"mid-page rule", {{rule(0.1f, 0.5f, 0.3f)}, {rule(0.1f, 0.5f, 0.3f)}}, 0},
      {"one page only", {{rule(0.1f, 0.05f, 0.3f)}}, 0},
      {"same thousandths", {{rule(0.1004f, 0.05f, 0.3f)}, {rule(0.1001f, 0.05f, 0.3f)}}, 2},
      {"different thousandths", {{rule(0.1004f, 0.05f, 0.3f)}, {rule(0.1006f, 0.05f, 0.3f)}}, 0},
      {"top and bottom differ", {{rule(0.1f, 0.05f, 0.3f)}, {rule(0.1f, 0.95f, 0.3f)}}, 0},
      {"too short", {{rule(0.1f, 0.05f, 0.2f)}, {rule(0.1f, 0.05f, 0.2f)}}, 0},
      {"too thick", {{rule(0.1f, 0.05f, 0.3f, 30)}, {rule(0.1f, 0.05f, 0.3f, 30)}}, 0},
      {"wide flat band", {{band(0.9f, 0.5f, 0.1f, 1, {})}, {band(0.9f, 0.5f, 0.1f, 1, {})}}, 2},
      {"narrow band", {{band(0.9f, 0.3f, 0.1f, 1, {})}, {band(0.9f, 0.3f, 0.1f, 1, {})}}, 0},
      {"thick stroke, black fill",
       {{band(0.9f, 0.5f, 0.1f, 10, decode::paths::Rgb8{0, 0, 0})},
        {band(0.9f, 0.5f, 0.1f, 10, decode::paths::Rgb8{0, 0, 0})}},
       0},
      {"thick stroke, grey fill",
       {{band(0.9f, 0.5f, 0.1f, 10, decode::paths::Rgb8{9, 9, 9})},
        {band(0.9f, 0.5f, 0.1f, 10, decode::paths::Rgb8{9, 9, 9})}},
       2},
      {"top at 0.15 is in the top band",
       {{band(0.15f, 0.5f, 0.01f, 1, {})}, {band(0.15f, 0.5f, 0.01f, 1, {})}},
       2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(c.pages).size(), c.warnings) << c.name;
  // The same two-page header rule as in the passing cases, now with is_tagged false, is expected
  // to produce nothing.
  EXPECT_TRUE(run({{rule(0.1f, 0.05f, 0.3f)}, {rule(0.1f, 0.05f, 0.3f)}}, false).empty());
}

TEST(ArtifactRisk, WarningText) {
  const std::vector<Warning> warnings =
      run({{rule(0.1f, 0.05f, 0.3f)}, {}, {rule(0.1f, 0.05f, 0.3f)}});
  // The empty page 1 does not break the pattern: pages 0 and 2 each get a warning, and the message
  // counts 2 pages.
  ASSERT_EQ(warnings.size(), 2U);
  EXPECT_EQ(warnings[0].message,
            "Detected repeated untagged PDF line pattern in the top page band across 2 pages; left "
            "unfiltered because the content stream does not mark it as /Artifact");
  EXPECT_EQ(warnings[0].page, 0U);
  EXPECT_EQ(warnings[1].page, 2U);
  EXPECT_EQ(warnings[0].kind, kivo::model::WarningKind::SuspectedArtifact);
}

}  // namespace
}  // namespace kivo::formats::pdf::artifact_risk
