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
  EXPECT_EQ(french->text()->language, "fr-FR");
  EXPECT_EQ(french->text()->language_origin, model::ValueOrigin::Observed);
  const model::Primitive* title = find_text(result, "Annual Report");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text()->language, "en-US");  // the catalog's /Lang
  EXPECT_EQ(title->text()->language_origin, model::ValueOrigin::Reconstructed);
  EXPECT_EQ(title->hints, (std::vector<SemanticHint>{
                              SemanticHint::from_format(HintKind::Heading{1}),
                              SemanticHint::from_format(HintKind::SectionStart{"Introduction"})}));

  const model::Primitive* replaced = find_text(result, "Kivo");
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->geometry.origin, model::ValueOrigin::Reconstructed);
  EXPECT_FALSE(replaced->text()->char_positions);
  EXPECT_EQ(find_text(result, "K I V O"), nullptr);

  for (const std::string_view artifact : {"Kivo Annual Report 2026", "Confidential draft", "2"})
    EXPECT_EQ(find_text(result, artifact), nullptr) << artifact;

  // Page 3 holds only a figure: the appendix section opens on the next text, on page 4.
  const model::Primitive* notes = find_text(result, "Appendix notes");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->page, 3U);
  EXPECT_EQ(notes->hints.front(), SemanticHint::from_format(HintKind::SectionStart{"Appendix"}));
}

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
  EXPECT_EQ(decode::text::place_unplaced_boundaries({end}, empty, none), 1U);
}

}  // namespace
}  // namespace kivo::formats::pdf
