// Decoding a tagged PDF (tests/fixtures/make_tagged_fixtures.py) and the placement of section
// boundaries of pages without text.
#include <gtest/gtest.h>

#include "formats/pdf/decode/text.hpp"
#include "formats/pdf/engine/test_support.hpp"
#include "formats/pdf/pdf_decoder.hpp"

namespace kivo::formats::pdf {
namespace {

using model::HintKind;
using model::SemanticHint;

// Returns the first primitive whose Text content equals `content` exactly, or nullptr. Non-text
// primitives have no text() and are skipped, so a null result shows that the text was dropped or
// replaced.
const model::Primitive* find_text(const model::DecodeResult& result, std::string_view content) {
  for (const model::Primitive& primitive : result.primitives) {
    if (primitive.text() != nullptr && primitive.text()->content == content)
      return &primitive;
  }
  return nullptr;
}

TEST(TaggedDecode, ReportLanguagesActualTextAndSections) {
  Result<model::DecodeResult> decoded =
      PdfDecoder().decode(engine::testing::read_fixture("report.pdf", "tagged"));
  ASSERT_TRUE(decoded.ok());
  const model::DecodeResult& result = decoded.value();

  const model::Primitive* french = find_text(result, "Ceci est un paragraphe en francais.");
  ASSERT_NE(french, nullptr);
  // The paragraph has a language of its own from the structure, so its origin is Observed.
  EXPECT_EQ(french->text()->language, "fr-FR");
  EXPECT_EQ(french->text()->language_origin, model::ValueOrigin::Observed);
  const model::Primitive* title = find_text(result, "Annual Report");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text()->language, "en-US");  // the catalog's /Lang
  // The title has no language of its own, so emission gives it the declared one, marked
  // Reconstructed.
  EXPECT_EQ(title->text()->language_origin, model::ValueOrigin::Reconstructed);
  // The Heading hint comes before the SectionStart hint, and there are exactly these two.
  EXPECT_EQ(title->hints, (std::vector<SemanticHint>{
                              SemanticHint::from_format(HintKind::Heading{1}),
                              SemanticHint::from_format(HintKind::SectionStart{"Introduction"})}));

  const model::Primitive* replaced = find_text(result, "Kivo");
  ASSERT_NE(replaced, nullptr);
  // The replacement text "Kivo" is expected to carry reconstructed geometry and no per-character
  // positions; the spaced glyph text it replaces must not appear.
  EXPECT_EQ(replaced->geometry.origin, model::ValueOrigin::Reconstructed);
  EXPECT_FALSE(replaced->text()->char_positions);
  EXPECT_EQ(find_text(result, "K I V O"), nullptr);

  // Each of these strings is expected to be filtered as an artifact, so none may appear as a Text
  // primitive.
  for (const std::string_view artifact : {"Kivo Annual Report 2026", "Confidential draft", "2"})
    EXPECT_EQ(find_text(result, artifact), nullptr) << artifact;

  // Page 3 holds only a figure: the appendix section opens on the next text, on page 4.
  const model::Primitive* notes = find_text(result, "Appendix notes");
  ASSERT_NE(notes, nullptr);
  // Page numbers start at 0, so page 3 here is the fourth page.
  EXPECT_EQ(notes->page, 3U);
  EXPECT_EQ(notes->hints.front(), SemanticHint::from_format(HintKind::SectionStart{"Appendix"}));
}

// Builds a bare Text primitive with only its content set; page, bbox and hints keep their
// defaults.
model::Primitive text_primitive(std::string content) {
  model::PrimitiveKind::Text text;
  text.content = std::move(content);
  model::Primitive primitive;
  primitive.kind = model::PrimitiveKind(std::move(text));
  return primitive;
}

TEST(TaggedDecode, BoundariesOfPagesWithoutText) {
  const SemanticHint start = SemanticHint::from_format(HintKind::SectionStart{"A"});
  const SemanticHint end = SemanticHint::from_format(HintKind::SectionEnd{});

  model::Primitive line;
  line.kind = model::PrimitiveKind(model::PrimitiveKind::Line{});
  // The text comes before the line, so the backward search for the last text skips the line and
  // lands on index 0.
  std::vector<model::Primitive> primitives = {text_primitive("earlier"), line};
  decode::text::SectionCarry carry;
  // An end closes on the last text emitted before (a line primitive after it does not count).
  EXPECT_EQ(decode::text::place_unplaced_boundaries({end}, carry, primitives), 0U);
  EXPECT_EQ(primitives[0].hints, std::vector<SemanticHint>{end});
  // A start waits; a start and end on the same empty page cancel out.
  EXPECT_EQ(decode::text::place_unplaced_boundaries({start, start, end}, carry, primitives), 0U);
  EXPECT_EQ(carry.starts, std::vector<SemanticHint>{start});

  std::vector<model::Primitive> none;
  decode::text::SectionCarry empty;
  // With no primitives and no waiting start, the end has nothing to close on and counts as 1.
  EXPECT_EQ(decode::text::place_unplaced_boundaries({end}, empty, none), 1U);
}

}  // namespace
}  // namespace kivo::formats::pdf

namespace kivo::formats::pdf {
namespace {

// Drawings and images marked as artifacts (tests/fixtures/make_tagged_fixtures.py).
TEST(TaggedDecode, VectorAndImageArtifactsLeaveTheResult) {
  Result<model::DecodeResult> decoded =
      PdfDecoder().decode(engine::testing::read_fixture("artifacts.pdf", "tagged"));
  ASSERT_TRUE(decoded.ok());
  const model::DecodeResult& result = decoded.value();
  std::size_t footer_rules = 0;
  for (const model::Primitive& primitive : result.primitives) {
    if (const auto* line = primitive.kind.get_if<model::PrimitiveKind::Line>()) {
      // Positions are fractions of the page here: the header band lies below 0.1 and the footer
      // band above 0.9.
      EXPECT_GT(line->start.y, 0.1f) << "the header rule is an artifact";
      footer_rules += line->start.y > 0.9f ? 1 : 0;
    }
    if (primitive.kind.is<model::PrimitiveKind::Rectangle>()) {
      // A rectangle 0.9 of the page wide or wider would be the page background.
      EXPECT_LT(primitive.bbox.width, 0.9f) << "the page background is an artifact";
    }
  }
  EXPECT_EQ(footer_rules, 2U);  // the unmarked rule stays on both pages

  ASSERT_EQ(result.images.size(), 3U);  // the header logo is an artifact
  EXPECT_EQ(result.images[0].format, model::ImageFormat::Jpeg);
  EXPECT_EQ(result.images[0].alt_text, "Company photo");
  EXPECT_EQ(result.images[1].format, model::ImageFormat::Png);
  EXPECT_EQ(result.images[1].alt_text, "Sales chart");
  EXPECT_EQ(result.images[2].alt_text, "Inline mark");

  // Only artifact warnings are kept, in result order, formatted by to_string as "[pN] Kind:
  // message".
  std::vector<std::string> artifact_warnings;
  for (const model::Warning& warning : result.warnings) {
    if (warning.kind == model::WarningKind::FilteredArtifact ||
        warning.kind == model::WarningKind::SuspectedArtifact)
      artifact_warnings.push_back(model::to_string(warning));
  }
  const std::string repeated =
      "SuspectedArtifact: Detected repeated untagged PDF line pattern in the bottom page band "
      "across 2 pages; left unfiltered because the content stream does not mark it as /Artifact";
  // The per-page filtered warnings come first, and the two suspected-artifact warnings for the
  // unfiltered repeated footer rule come after them.
  EXPECT_EQ(artifact_warnings,
            (std::vector<std::string>{
                "[p0] FilteredArtifact: Filtered 2 PDF vector artifact(s) on this page (1 "
                "background, 1 pagination/header)",
                "[p0] FilteredArtifact: Filtered 1 PDF image artifact(s) on this page (1 "
                "pagination/header)",
                "[p1] FilteredArtifact: Filtered 1 PDF vector artifact(s) on this page (1 "
                "pagination/header)",
                "[p0] " + repeated, "[p1] " + repeated}));
}

}  // namespace
}  // namespace kivo::formats::pdf
