/*
 * Tests the structure engine by building small decode results from hand-made primitives, running
 * them through structure() or structure_in_place(), and comparing the dumped tree, artifacts,
 * warnings and heuristic pages against expected values. Two small helpers set a primitive's page
 * and give it a box. Two fake detectors stand in for real ones: one records which pages it is
 * asked about, and the other pushes a warning for each page. Every test gets its input from
 * decoded(), which adds a fixed metadata block, one decoder warning and one image.
 */
#include "structure/engine/structure_engine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "structure/assembler/assembler_test_support.hpp"

namespace kivo::structure::engine {
namespace {

using namespace assembler::testing;

// Takes the primitive by value and returns the changed copy, so it can wrap the hinted(), text()
// and guessed() helpers inline.
Primitive on_page(Primitive primitive, std::uint32_t page_number) {
  primitive.page = page_number;
  return primitive;
}

// Every box is 0.015 high and 0.2 wide unless a width is given, and the tests keep x and y between
// 0 and 1.
BoundingBox at(float x, float y, float width = 0.2f) {
  return {x, y, width, 0.015f};
}

// Records the pages it was asked about and proposes one heuristic heading for the first primitive.
class RecordingDetector final : public detectors::StructureDetector {
 public:
  // Keeps a reference to the caller's vector, so that vector must outlive the detector and every
  // engine that owns it.
  explicit RecordingDetector(std::vector<std::uint32_t>& pages) : pages_(pages) {}
  std::string_view name() const override { return "recording"; }
  std::vector<detectors::DetectedHint> detect(
      std::span<const model::Primitive> primitives,
      const detectors::DetectionContext& context) const override {
    // Records every call, even one for an empty page, so the test can check that the detector was
    // asked about exactly the pages listed in heuristic_pages.
    pages_.push_back(context.page);
    if (primitives.empty())
      return {};
    // The 0 ties the heading hint to the first primitive of the page.
    return {{SemanticHint::from_heuristic(HintKind::Heading{1}, 0.8f, "Recorder"), 0}};
  }

 private:
  std::vector<std::uint32_t>& pages_;
};

// Reports one warning for every page it is asked about and proposes nothing.
class WarningDetector final : public detectors::StructureDetector {
 public:
  std::string_view name() const override { return "warning"; }
  std::vector<detectors::DetectedHint> detect(
      std::span<const model::Primitive>,
      const detectors::DetectionContext& context) const override {
    // The context may carry no warning sink, so nothing is pushed in that case.
    if (context.warnings != nullptr) {
      // The page number goes into the message, so the order of the warnings shows the order in
      // which the pages were visited.
      context.warnings->push_back({"search skipped on page " + std::to_string(context.page),
                                   context.page, model::WarningKind::PartialExtraction});
    }
    return {};
  }
};

// The metadata and the decoder warning do not depend on the primitives, so a test can compare
// against decoded({}) and check that the decoder's warning stays first. The image shows that
// extracted images are not carried into the result.
model::DecodeResult decoded(std::vector<Primitive> primitives) {
  model::DecodeResult result;
  result.metadata.format = model::DocumentFormat::Docx;
  result.metadata.page_count = 3;
  result.primitives = std::move(primitives);
  // This warning has no page, which is why its string form in the first test has no "[pN]" prefix.
  result.warnings.push_back({"decoder note", std::nullopt, model::WarningKind::MissingMedia});
  result.images.push_back(model::ExtractedImage{});
  return result;
}

TEST(StructureEngine, HintedDocumentBecomesItsTree) {
  // The empty-text SectionStart opens the section titled "Scope". Nothing closes it, which causes
  // the auto-close warning at the end.
  const std::vector<Primitive> primitives = {
      on_page(hinted(text("", at(0.1f, 0.05f)), HintKind::SectionStart{"Scope"}), 0),
      on_page(hinted(text("Scope", at(0.1f, 0.1f), 16.0f), HintKind::Heading{1}), 0),
      on_page(hinted(text("The parts are", at(0.1f, 0.2f, 0.6f)), HintKind::Paragraph{}), 0),
      on_page(hinted(text("\u2022 Bolt", at(0.1f, 0.3f)), HintKind::ListItem{0, false, 0}), 0),
      on_page(hinted(text("Name", at(0.1f, 0.5f)), cell(0, 0)), 1),
      on_page(hinted(text("Qty", at(0.4f, 0.5f)), cell(0, 1)), 1),
      on_page(hinted(text("Page 2", at(0.4f, 0.95f)), HintKind::PageFooter{}), 1),
      on_page(hinted(text("Name", at(0.1f, 0.1f)), cell(0, 0)), 2),
      on_page(hinted(text("Qty", at(0.4f, 0.1f)), cell(0, 1)), 2),
      on_page(hinted(text("Bolt", at(0.1f, 0.12f)), cell(1, 0)), 2),
      on_page(hinted(text("late", at(0.1f, 0.2f)), HintKind::Paragraph{}), 1),
  };
  // With no detectors installed, no page can be heuristic, so heuristic_pages must stay empty.
  const StructureEngine engine;
  const StructureResult result = engine.structure(decoded(primitives));
  // Page 2 repeats the header cells Name/Qty, so that row is folded into repeated_header_pages=2
  // and only the Bolt row is added. "late" is tagged for page 1 but arrives while page 2 is
  // buffered, so it lands on p2.
  EXPECT_EQ(dump(result.root),
            "Document p0-2\n"
            "  Section(L1) p0-2 {title=Scope}\n"
            "    H1(Scope) p0\n"
            "    Para(The parts are) p0\n"
            "    UList p0\n"
            "      LI(\u2022 Bolt) p0\n"
            "    Table(2x2) p1-2 {repeated_header_pages=2}\n"
            "      TR p1\n"
            "        TD(0,0: Name) p1\n"
            "        TD(0,1: Qty) p1\n"
            "      TR p2\n"
            "        TD(1,0: Bolt) p2\n"
            "    Para(late) p2\n");
  ASSERT_EQ(result.artifacts.size(), 1u);
  EXPECT_EQ(dump(result.artifacts[0]), "PgFtr p1\n");
  std::vector<std::string> warnings;
  for (const model::Warning& warning : result.warnings)
    warnings.push_back(model::to_string(warning));
  // The warnings come in this order: the decoder's first, then the page buffer's out-of-order
  // notice, then the assembler's end-of-document auto-close.
  EXPECT_EQ(
      warnings,
      (std::vector<std::string>{
          "MissingMedia: decoder note",
          "[p1] UnexpectedStructure: Out-of-order page number: got page 1 while buffering page 2",
          "PartialExtraction: 1 section(s) still open at end of document (auto-closed)",
      }));
  EXPECT_EQ(result.metadata, decoded({}).metadata);
  EXPECT_TRUE(result.heuristic_pages.empty());
  // Running the same input again through the same const engine must give the same tree, since
  // structure() keeps no state between calls.
  EXPECT_EQ(dump(engine.structure(decoded(primitives)).root), dump(result.root))
      << "the engine is unchanged";
}

TEST(StructureEngine, EmptyDocument) {
  const StructureResult result = StructureEngine().structure(decoded({}));
  EXPECT_EQ(dump(result.root), "Document p0\n");
  // The only warning is the decoder's, so an empty input adds none of its own.
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_TRUE(result.artifacts.empty());
}

// A fully hinted page 0, then five primitives on page 1 of which the first `hinted_count` are paragraphs.
std::vector<Primitive> coverage_page(int hinted_count) {
  // Page 0 is fully hinted and is never handed to a detector, so only page 1 can become heuristic.
  std::vector<Primitive> page_primitives = {
      on_page(hinted(text("Intro", at(0.1f, 0.1f)), HintKind::Paragraph{}), 0)};
  for (int i = 0; i < 5; ++i) {
    Primitive line = on_page(
        text("Line " + std::to_string(i), at(0.1f, 0.2f + 0.1f * static_cast<float>(i))), 1);
    if (i < hinted_count)
      line = hinted(std::move(line), HintKind::Paragraph{});
    page_primitives.push_back(std::move(line));
  }
  return page_primitives;
}

TEST(StructureEngine, CoverageGatesDetection) {
  struct Case {
    const char* name;
    int hinted_count;
    bool with_detector;
    std::vector<std::uint32_t> want_heuristic_pages;
  };
  // Four hinted lines out of five are enough for the reader's hints to stand, and three are not.
  // With no detectors, even a thinly hinted page is not reported.
  const Case cases[] = {
      {"4 of 5 hinted: no detection", 4, true, {}},
      {"3 of 5 hinted: detection", 3, true, {1}},
      {"3 of 5 hinted, no detectors", 3, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> asked;
    StructureEngine engine;
    // The builders take the engine as an rvalue, so it is moved in and the result is assigned
    // back.
    if (c.with_detector)
      engine = std::move(engine).with_detector(std::make_unique<RecordingDetector>(asked));
    const StructureResult result = engine.structure(decoded(coverage_page(c.hinted_count)));
    EXPECT_EQ(result.heuristic_pages, c.want_heuristic_pages) << c.name;
    EXPECT_EQ(asked, c.want_heuristic_pages) << c.name;
  }
}

// Neither page has a hint, so the detector runs on both pages. Its warnings follow the decoder's
// and come in page order.
TEST(StructureEngine, DetectorWarningsFollowTheDecoders) {
  const std::vector<Primitive> primitives = {on_page(text("one", at(0.1f, 0.1f)), 0),
                                             on_page(text("two", at(0.1f, 0.1f)), 1)};
  const StructureResult result = StructureEngine()
                                     .with_detector(std::make_unique<WarningDetector>())
                                     .structure(decoded(primitives));
  // The check is at-least rather than exact, so any later warnings do not break it.
  ASSERT_GE(result.warnings.size(), 3u);
  EXPECT_EQ(result.warnings[0].message, "decoder note");
  EXPECT_EQ(result.warnings[1],
            (model::Warning{"search skipped on page 0", 0, model::WarningKind::PartialExtraction}));
  EXPECT_EQ(result.warnings[2],
            (model::Warning{"search skipped on page 1", 1, model::WarningKind::PartialExtraction}));
}

// Per the expected dump, a 0.65 reader-guessed cell becomes a plain paragraph, the 0.85 one keeps
// its confidence, and the lone "7" at the bottom becomes a page-footer artifact.
TEST(StructureEngine, SparsePagesGetVisualLinesAndPageNumbers) {
  // Page 0 keeps its (single-column) lines as the first of two pages; page 1 has a form row, a weak and a strong table hint from a reader heuristic (the strong one kept, though a lone cell reads as text), and a page number.
  const std::vector<Primitive> primitives = {
      on_page(text("Cover", at(0.1f, 0.1f, 0.1f)), 0),
      on_page(text("2026", at(0.6f, 0.1f, 0.1f)), 0),
      on_page(text("Invoice no.", at(0.1f, 0.2f, 0.1f)), 1),
      on_page(text("A-1043", at(0.6f, 0.2f, 0.1f)), 1),
      on_page(guessed(text("weak cell", at(0.1f, 0.4f)), HintKind::TableCell{0, 0, 1, 1}, 0.65f,
                      "reader-guess"),
              1),
      on_page(guessed(text("strong cell", at(0.1f, 0.6f)), HintKind::TableCell{0, 0, 1, 1}, 0.85f,
                      "reader-guess"),
              1),
      on_page(text("7", at(0.5f, 0.95f, 0.02f)), 1),
  };
  const StructureResult result = StructureEngine().structure(decoded(primitives));
  EXPECT_EQ(dump(result.root),
            "Document p0-1\n"
            "  Aligned(2spans) p0 (90%) [4:Cover] [24:2026]\n"
            "  Aligned(2spans) p1 (90%) [6:Invoice no.] [33:A-1043]\n"
            "  Para(weak cell) p1\n"
            "  Para(strong cell) p1 (85%)\n");
  ASSERT_EQ(result.artifacts.size(), 1u);
  EXPECT_EQ(dump(result.artifacts[0]), "PgFtr p1 (80%)\n");
}

// These are the same two spans as page 1 above, but in a one-page document. Here they merge into
// one paragraph instead of an aligned line.
TEST(StructureEngine, OnePageDocumentHasNoAlignedLines) {
  const std::vector<Primitive> primitives = {on_page(text("Invoice no.", at(0.1f, 0.2f, 0.1f)), 0),
                                             on_page(text("A-1043", at(0.6f, 0.2f, 0.1f)), 0)};
  EXPECT_EQ(dump(StructureEngine().structure(decoded(primitives)).root),
            "Document p0\n  Para(Invoice no. A-1043) p0\n");
}

// Reading the decode result in place gives what structuring a copy gives: hinted pages read where
// they lie, sparse pages (reordered, given heuristic hints) copied, across page changes, a page
// number going backwards and an over-full page.
TEST(StructureEngine, ReadingInPlaceGivesWhatACopyGives) {
  // Pages 0 and 2 are fully hinted and pages 1, 3 and 4 are sparse. The repeated "Running title"
  // and the late page-1 primitive after page 2 exercise the page buffer.
  const std::vector<Primitive> mixed = {
      on_page(hinted(text("Scope", at(0.1f, 0.1f), 16.0f), HintKind::Heading{1}), 0),
      on_page(hinted(text("The parts are", at(0.1f, 0.2f, 0.6f)), HintKind::Paragraph{}), 0),
      on_page(text("2026", at(0.6f, 0.3f, 0.1f)), 1),
      on_page(text("Invoice no.", at(0.1f, 0.3f, 0.1f)), 1),
      on_page(guessed(text("weak cell", at(0.1f, 0.4f)), HintKind::TableCell{0, 0, 1, 1}, 0.65f,
                      "reader-guess"),
              1),
      on_page(text("Running title", at(0.1f, 0.05f)), 1),
      on_page(text("7", at(0.5f, 0.95f, 0.02f)), 1),
      on_page(hinted(text("Name", at(0.1f, 0.5f)), cell(0, 0)), 2),
      on_page(hinted(text("Qty", at(0.4f, 0.5f)), cell(0, 1)), 2),
      on_page(hinted(text("late", at(0.1f, 0.2f)), HintKind::Paragraph{}), 1),
      on_page(text("Running title", at(0.1f, 0.05f)), 3),
      on_page(text("loose words", at(0.1f, 0.5f)), 3),
      on_page(text("Running title", at(0.1f, 0.05f)), 4),
      on_page(text("more words", at(0.5f, 0.5f)), 4),
      on_page(text("and more", at(0.1f, 0.5f)), 4),
  };
  // Six hinted lines, not moved with on_page, so every one stays on the page text() gives it. With
  // a limit of three per page, this page is over-full.
  std::vector<Primitive> one_page;
  for (int i = 0; i < 6; ++i) {
    one_page.push_back(
        hinted(text("Line " + std::to_string(i), at(0.1f, 0.1f * static_cast<float>(i))),
               HintKind::Paragraph{}));
  }
  StructureConfig small_pages;
  // A limit of three primitives per page forces over-full pages, which should produce a
  // TruncatedContent warning.
  small_pages.max_primitives_per_page = 3;
  struct Case {
    const char* name;
    // A reference member, so each case reads the vectors above without copying them.
    const std::vector<Primitive>& primitives;
    StructureConfig config;
  };
  const Case cases[] = {
      {"mixed pages", mixed, StructureConfig{}},
      {"mixed pages, over-full", mixed, small_pages},
      {"one hinted page, over-full", one_page, small_pages},
  };
  for (const Case& c : cases) {
    const StructureEngine engine = StructureEngine(c.config).with_default_detectors();
    // Kept apart from the copied input, so the last check can show that structure_in_place() left
    // its argument untouched.
    const model::DecodeResult kept = decoded(c.primitives);
    const StructureResult copied = engine.structure(decoded(c.primitives));
    const StructureResult in_place = engine.structure_in_place(kept);
    EXPECT_EQ(in_place.root, copied.root) << c.name << "\n" << dump(in_place.root);
    EXPECT_EQ(in_place.artifacts, copied.artifacts) << c.name;
    EXPECT_EQ(in_place.warnings, copied.warnings) << c.name;
    EXPECT_EQ(in_place.heuristic_pages, copied.heuristic_pages) << c.name;
    EXPECT_EQ(in_place.metadata, copied.metadata) << c.name;
    EXPECT_EQ(kept, decoded(c.primitives)) << c.name << ": the decode result is unchanged";
  }
  // The cases reach both kinds of page and both warnings.
  const StructureResult mixed_result =
      StructureEngine(small_pages).with_default_detectors().structure_in_place(decoded(mixed));
  EXPECT_FALSE(mixed_result.heuristic_pages.empty());
  EXPECT_NE(dump(mixed_result.root).find("Para(The parts are)"), std::string::npos);
  const auto has_kind = [&](model::WarningKind kind) {
    return std::any_of(mixed_result.warnings.begin(), mixed_result.warnings.end(),
                       [kind](const model::Warning& warning) { return warning.kind == kind; });
  };
  EXPECT_TRUE(has_kind(model::WarningKind::UnexpectedStructure));
  EXPECT_TRUE(has_kind(model::WarningKind::TruncatedContent));
}

TEST(StructureEngine, BuildersInstallAndKeepSettings) {
  std::vector<std::uint32_t> asked;
  StructureConfig config;
  config.keep_artifacts = false;
  // The custom detector is installed first. with_default_detectors() then appends its four
  // detectors behind it and sets a layout analyser.
  const StructureEngine engine = StructureEngine(config)
                                     .with_detector(std::make_unique<RecordingDetector>(asked))
                                     .with_default_detectors();
  EXPECT_TRUE(engine.has_layout_analyzer());
  EXPECT_FALSE(engine.config().keep_artifacts);
  const std::vector<std::string_view> once = engine.detector_names();
  ASSERT_FALSE(once.empty());
  EXPECT_EQ(once.front(), "recording") << "detectors installed before stay first";
  const std::vector<std::string_view> defaults(once.begin() + 1, once.end());
  EXPECT_EQ(defaults, (std::vector<std::string_view>{"paragraph", "heading", "list", "table"}));

  // A second call appends the default set again behind the first.
  const StructureEngine twice = StructureEngine().with_default_detectors().with_default_detectors();
  std::vector<std::string_view> doubled = defaults;
  doubled.insert(doubled.end(), defaults.begin(), defaults.end());
  EXPECT_EQ(twice.detector_names(), doubled);
  EXPECT_TRUE(twice.has_layout_analyzer());
}

}  // namespace
}  // namespace kivo::structure::engine
