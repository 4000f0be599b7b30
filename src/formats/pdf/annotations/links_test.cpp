#include "formats/pdf/annotations/links.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/engine/test_support.hpp"

namespace kivo::formats::pdf::annotations {
namespace {

using extract::LinkAnnotation;

model::Primitive word(float x, float y, float width, float height, std::uint32_t page = 0) {
  model::Primitive primitive;
  primitive.kind = model::PrimitiveKind(model::PrimitiveKind::Text{});
  primitive.bbox = model::BoundingBox{x, y, width, height};
  primitive.page = page;
  return primitive;
}

std::vector<std::string> urls(const model::Primitive& primitive) {
  std::vector<std::string> out;
  for (const model::SemanticHint& hint : primitive.hints) {
    if (const auto* link = hint.kind.get_if<model::HintKind::Link>()) {
      out.push_back(link->url);
      EXPECT_TRUE(hint.source.is_format_derived());
    }
  }
  return out;
}

using Strings = std::vector<std::string>;

TEST(PdfLinkHints, CoverageOverlapAndScore) {
  // The word spans x 0.25 .. 0.75, y 0.25 .. 0.375 (binary fractions, so the shares are exact).
  struct Case {
    const char* name;
    std::vector<LinkAnnotation> links;
    Strings expected;
  };
  const Case cases[] = {
      {"half the width links", {{"half", {0.5f, 0.25f, 0.5f, 0.125f}}}, {"half"}},
      {"40 % does not, whatever its height", {{"forty", {0.55f, 0.0f, 0.5f, 1.0f}}}, {}},
      {"touching the top edge does not", {{"above", {0.25f, 0.125f, 0.5f, 0.125f}}}, {}},
      {"nearer and larger wins",
       {{"far", {0.5f, 0.25f, 0.5f, 0.125f}}, {"near", {0.25f, 0.25f, 0.5f, 0.125f}}},
       {"near"}},
      {"identical rectangles: the later",
       {{"first", {0.25f, 0.25f, 0.5f, 0.125f}}, {"second", {0.25f, 0.25f, 0.5f, 0.125f}}},
       {"second"}},
  };
  for (const Case& c : cases) {
    std::vector<model::Primitive> primitives = {word(0.25f, 0.25f, 0.5f, 0.125f)};
    attach_link_hints(primitives, 0, c.links);
    EXPECT_EQ(urls(primitives[0]), c.expected) << c.name;
    if (!primitives[0].hints.empty()) {
      EXPECT_FLOAT_EQ(primitives[0].hints[0].confidence, 0.95f);
    }
  }
}

TEST(PdfLinkHints, OnlyUnlinkedTextOfThePage) {
  const std::vector<LinkAnnotation> links = {{"https://x/", {0.0f, 0.0f, 1.0f, 1.0f}}};
  std::vector<model::Primitive> primitives = {
      word(0.1f, 0.1f, 0.1f, 0.1f), word(0.1f, 0.3f, 0.0f, 0.1f), word(0.1f, 0.5f, 0.1f, 0.1f, 1),
      word(0.5f, 0.5f, 0.1f, 0.1f)};
  primitives[3].hints.push_back(
      model::SemanticHint::from_format(model::HintKind::Link{"https://tagged/"}, 1.0f));
  model::Primitive line;
  line.kind = model::PrimitiveKind(model::PrimitiveKind::Line{});
  line.bbox = model::BoundingBox{0.1f, 0.7f, 0.5f, 0.01f};
  primitives.push_back(line);
  attach_link_hints(primitives, 0, links);
  EXPECT_EQ(urls(primitives[0]), Strings{"https://x/"});  // one rectangle links several words
  EXPECT_TRUE(urls(primitives[1]).empty());               // zero width
  EXPECT_TRUE(urls(primitives[2]).empty());               // another page
  EXPECT_EQ(urls(primitives[3]), Strings{"https://tagged/"});
  EXPECT_TRUE(primitives[4].hints.empty());  // lines are never linked
}

engine::Document open_fixture(const std::string& name) {
  return engine::testing::expect_open(name, "pdf_decode");
}

const model::PageDimensions kLetter{{0, 0, 612, 792}, {0, 0, 612, 792}, 0, 612, 792};

TEST(PdfLinkExtraction, KeepsLinksWithUriAndRectangle) {
  const engine::Document document = open_fixture("link_cases.pdf");
  engine::Outcome<std::vector<LinkAnnotation>> links =
      extract::extract_link_annotations_inner(document, 0, kLetter, nullptr);
  ASSERT_TRUE(links.ok()) << links.error().message;
  Strings got;
  for (const LinkAnnotation& link : *links)
    got.push_back(link.uri);
  EXPECT_EQ(got, (Strings{"https://a.example/", "https://b.example/", "c-as-name",
                          "https://top-band.example/"}));
  // A swapped /Rect reads like the ordered one; the top band of a Letter page is (0, 0, 1, 50/792).
  EXPECT_EQ((*links)[0].rect, kLetter.normalize_bbox(true, 50, 650, 50, 50));
  EXPECT_EQ((*links)[3].rect, (model::BoundingBox{0.0f, 0.0f, 1.0f, 50.0f / 792.0f}));
}

TEST(PdfLinkExtraction, FailureTexts) {
  const engine::Document document = open_fixture("link_cases.pdf");
  engine::Outcome<std::vector<LinkAnnotation>> beyond =
      extract::extract_link_annotations_inner(document, 5, kLetter, nullptr);
  ASSERT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error().message, "Page 5 not found in page tree");
  const engine::Document plain = open_fixture("lang_direct.pdf");
  engine::Outcome<std::vector<LinkAnnotation>> none =
      extract::extract_link_annotations_inner(plain, 0, kLetter, nullptr);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message, "No /Annots on page");
  // Neither failure is reported as a warning.
  std::vector<model::Warning> warnings;
  std::vector<model::Primitive> primitives;
  apply_link_annotations(plain, 0, kLetter, primitives, warnings, nullptr);
  apply_link_annotations(document, 5, kLetter, primitives, warnings, nullptr);
  EXPECT_TRUE(warnings.empty());
  // A page dictionary whose /Annots is not an array is.
  const engine::Object page = engine::Object::dictionary({"Annots"}, {engine::Object::integer(3)});
  apply_link_annotations(document, 0, kLetter, primitives, warnings, &page);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(to_string(warnings[0]),
            "[p0] PartialExtraction: Page 0: failed to extract link annotations: /Annots is not an "
            "array");
}

}  // namespace
}  // namespace kivo::formats::pdf::annotations
