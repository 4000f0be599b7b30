/*
 * Tests text normalization, planning on a 612 x 792 page through plan_page and
 * add_heuristic_rules, and span suppression with its warnings. The planning cases count the rules
 * on pages 0 and 1 against a tagged context with a chosen number of prepared pages. The
 * suppression test checks which spans survive and the wording of each warning variant.
 */
#include "formats/pdf/artifact_text.hpp"

#include <gtest/gtest.h>

namespace kivo::formats::pdf::artifact_text {
namespace {

using kivo::model::Warning;
using kivo::model::WarningKind;
using marked_content::ArtifactKind;

model::PageDimensions letter() {
  model::PageDimensions dims;
  dims.media_box = dims.crop_box = model::RawBox{0, 0, 612, 792};
  dims.effective_width = 612;
  dims.effective_height = 792;
  return dims;
}

// A span 12 points high whose top is `top_pt` below the top of a letter page.
PlanningSpan at(std::string text, double top_pt, std::optional<ArtifactKind> artifact = {},
                std::optional<std::uint32_t> mcid = {}) {
  // User space has y pointing up, so the box's lower edge is 792 - top - 12. Top 10 lands in the
  // top band (10 / 792 ≈ 0.013), top 770 in the bottom band ((770 + 12) / 792 ≈ 0.99), and top 300
  // in neither.
  return PlanningSpan{std::move(text), engine::Box{72, 792 - top_pt - 12, 200, 12}, mcid, artifact};
}

// A tagged context whose pages 0..count-1 each have one reading item and metadata for MCID 1.
tagged::model::TaggedPdfContext tagged_pages(std::uint32_t count) {
  // The MCID 1 metadata makes spans carrying MCID 1 bound to the structure. With count 0, no page
  // context is added, which the "untagged pages" case relies on to get no rules.
  tagged::model::TaggedPdfContext context;
  context.is_tagged = true;
  for (std::uint32_t page = 0; page < count; ++page) {
    tagged::model::TaggedPageContext& page_context = context.pages[page];
    page_context.reading_items.emplace_back(tagged::model::ContentItem{});
    page_context.merge_metadata(1, {});
  }
  return context;
}

TextArtifactSuppressionPlan plan_of(const std::vector<std::vector<PlanningSpan>>& pages,
                                    const tagged::model::TaggedPdfContext& tagged) {
  // Plans every page, then adds heuristic rules, as the document-level builder does, but without
  // capturing or turning pages.
  TextArtifactSuppressionPlan plan;
  std::vector<HeuristicArtifactCandidate> candidates;
  for (std::size_t page = 0; page < pages.size(); ++page)
    plan_page(static_cast<std::uint32_t>(page), letter(), pages[page], tagged, plan, candidates);
  add_heuristic_rules(candidates, plan);
  return plan;
}

TEST(TextArtifacts, NormalizeArtifactText) {
  EXPECT_EQ(normalize_artifact_text("  Annual\t report \n 2026 "), "Annual report 2026");
  // NFC composes the combining acute accent with the preceding "e".
  EXPECT_EQ(normalize_artifact_text("Cafe\xCC\x81"), "Caf\xC3\xA9");
  EXPECT_EQ(normalize_artifact_text("Mixed Case"), "Mixed Case");
  // A no-break space and a newline are both white space, so nothing remains.
  EXPECT_FALSE(normalize_artifact_text(" \xC2\xA0\n"));
}

TEST(TextArtifacts, PlanRules) {
  struct Case {
    const char* name;
    std::vector<std::vector<PlanningSpan>> pages;
    std::uint32_t tagged_pages;
    std::size_t rules_on_page0;
    std::size_t rules_on_page1;
  };
  // Repetition counts distinct pages in the same band: a head twice on one page gives no rule,
  // while "Page 1" passes the length and non-numeric test.
  const Case cases[] = {
      {"marked header on a single page",
       {{at("Header", 10, ArtifactKind::PaginationHeader)}},
       1,
       1,
       0},
      {"marked artifact outside the bands",
       {{at("Header", 300, ArtifactKind::PaginationHeader)}},
       1,
       0,
       0},
      {"layout artifact is no marked rule", {{at("Header", 10, ArtifactKind::Layout)}}, 1, 0, 0},
      {"one page never repeats", {{at("Running head", 10), at("Running head", 10)}}, 1, 0, 0},
      {"repeated head on two pages", {{at("Running head", 10)}, {at("Running head", 10)}}, 2, 1, 1},
      {"top on one page, bottom on the other",
       {{at("Running head", 10)}, {at("Running head", 770)}},
       2,
       0,
       0},
      {"digits only never repeat", {{at("12", 770)}, {at("12", 770)}}, 2, 0, 0},
      {"six characters with a digit", {{at("Page 1", 770)}, {at("Page 1", 770)}}, 2, 1, 1},
      {"three letters", {{at("ABC", 10)}, {at("ABC", 10)}}, 2, 0, 0},
      {"bound to the structure",
       {{at("Running head", 10, {}, 1)}, {at("Running head", 10, {}, 1)}},
       2,
       0,
       0},
      {"untagged pages", {{at("Running head", 10)}, {at("Running head", 10)}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const TextArtifactSuppressionPlan plan = plan_of(c.pages, tagged_pages(c.tagged_pages));
    const auto count = [&](std::uint32_t page) {
      const std::vector<TextArtifactRule>* rules = plan.rules_for(page);
      return rules != nullptr ? rules->size() : 0;
    };
    EXPECT_EQ(count(0), c.rules_on_page0) << c.name;
    EXPECT_EQ(count(1), c.rules_on_page1) << c.name;
  }
}

types::TextSpan page_span(std::string text, float y, std::optional<std::uint32_t> mcid = {}) {
  types::TextSpan span;
  span.text = std::move(text);
  // Page fractions with y pointing down and a height of 0.02, the form suppress_text_artifacts
  // expects.
  span.bbox = kivo::model::BoundingBox{0.1f, y, 0.3f, 0.02f};
  span.mcid = mcid;
  return span;
}

TEST(TextArtifacts, SuppressionMatchesAndWarns) {
  // A marked top-band text rule, a heuristic bottom-band rule, and a marked rule that matches by
  // MCID 8 whatever the span's text.
  const std::vector<TextArtifactRule> rules = {
      {"Annual report", std::nullopt, false, false},
      {"Confidential draft", std::nullopt, true, true},
      {"Other", 8, false, false},
  };
  std::vector<types::TextSpan> spans = {
      page_span("Annual  report", 0.02f),       // inner white space differs: removed (marked)
      page_span("annual report", 0.02f),        // letter case differs: kept
      page_span("Confidential\tdraft", 0.95f),  // removed (repeated)
      page_span("Confidential draft", 0.02f),   // top band, rule is bottom: kept
      page_span("Body text", 0.5f, 8),          // MCID match mid-page: removed (marked)
      page_span("Annual report", 0.5f),         // text rules apply in the bands only: kept
  };
  std::vector<Warning> warnings;
  // Two spans are marked ("Annual  report" by text, "Body text" by MCID 8) and one is repeated,
  // which gives the combined message.
  const std::vector<types::TextSpan> kept =
      suppress_text_artifacts(std::move(spans), rules, 3, warnings);
  std::vector<std::string> kept_texts;
  for (const types::TextSpan& span : kept)
    kept_texts.push_back(span.text);
  EXPECT_EQ(kept_texts,
            (std::vector<std::string>{"annual report", "Confidential draft", "Annual report"}));
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0].message,
            "Suppressed 2 tagged pagination artifact span(s) and 1 repeated top/bottom residual "
            "span(s) from tagged PDF text output");
  EXPECT_EQ(warnings[0].page, 3U);
  EXPECT_EQ(warnings[0].kind, WarningKind::FilteredArtifact);

  warnings.clear();
  suppress_text_artifacts({page_span("Confidential draft", 0.95f)}, rules, 0, warnings);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0].message,
            "Suppressed 1 repeated top/bottom residual span(s) from tagged PDF text output");
  warnings.clear();
  suppress_text_artifacts({page_span("Annual report", 0.02f)}, rules, 0, warnings);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0].message,
            "Suppressed 1 tagged PDF pagination artifact span(s) from text output");
  warnings.clear();
  suppress_text_artifacts({page_span("Nothing", 0.5f)}, rules, 0, warnings);
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace kivo::formats::pdf::artifact_text
