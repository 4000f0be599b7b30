/*
 * Tests the link step on hand-built primitives and on fixture PDFs. `word` makes a bare Text box,
 * `line_of` makes a one-line Text primitive with per-character positions, and `urls` and
 * `hint_texts` read the resulting hints back. The hint tests call attach_link_hints directly with
 * hand-made links. The cut tests call split_text_at_links, then check contents, boxes, hints and
 * the renumbered emission orders. The extraction tests open fixtures, check what
 * extract_link_annotations_inner returns, and check which failures apply_link_annotations turns
 * into warnings.
 */
#include "formats/pdf/annotations/links.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/engine/test_support.hpp"
#include "formats/pdf/pages/text/span_rules.hpp"

namespace kivo::formats::pdf::annotations {
namespace {

using extract::LinkAnnotation;

// A Text primitive with only a box and a page and no character positions, so split_text_at_links
// would leave it whole.
model::Primitive word(float x, float y, float width, float height, std::uint32_t page = 0) {
  model::Primitive primitive;
  primitive.kind = model::PrimitiveKind(model::PrimitiveKind::Text{});
  primitive.bbox = model::BoundingBox{x, y, width, height};
  primitive.page = page;
  return primitive;
}

// Returns the URLs of the Link hints in hint order, and fails the test if any Link hint is not
// format-derived.
std::vector<std::string> urls(const model::Primitive& primitive) {
  std::vector<std::string> out;
  for (const model::SemanticHint& hint : primitive.hints) {
    if (const auto* link = hint.kind.get_if<model::HintKind::Link>()) {
      out.push_back(std::string(link->url()));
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
  // The word covers x 0.25 .. 0.75 (width 0.5). "half" covers x 0.5 .. 0.75 (0.25, exactly half).
  // "forty" covers 0.55 .. 0.75 (0.2). Vertically, against a height of 0.125: the edge case
  // overlaps 0, the quarter case overlaps 0.03125, and the "over" case overlaps 0.0625, so only
  // half the height is enough.
  const Case cases[] = {
      {"half the width links", {{"half", {0.5f, 0.25f, 0.5f, 0.125f}}}, {"half"}},
      {"40 % does not, whatever its height", {{"forty", {0.55f, 0.0f, 0.5f, 1.0f}}}, {}},
      {"touching the top edge does not", {{"above", {0.25f, 0.125f, 0.5f, 0.125f}}}, {}},
      {"the line above's rectangle reaching a quarter into the box does not",
       {{"above", {0.25f, 0.15625f, 0.5f, 0.125f}}},
       {}},
      {"a rectangle over half of the box's height links",
       {{"over", {0.25f, 0.1875f, 0.5f, 0.125f}}},
       {"over"}},
      {"nearer and larger wins",
       {{"far", {0.5f, 0.25f, 0.5f, 0.125f}}, {"near", {0.25f, 0.25f, 0.5f, 0.125f}}},
       {"near"}},
      {"identical rectangles: the later",
       {{"first", {0.25f, 0.25f, 0.5f, 0.125f}}, {"second", {0.25f, 0.25f, 0.5f, 0.125f}}},
       {"second"}},
  };
  // Each case gets a fresh word, so hints never carry over from one case to the next.
  for (const Case& c : cases) {
    std::vector<model::Primitive> primitives = {word(0.25f, 0.25f, 0.5f, 0.125f)};
    attach_link_hints(primitives, 0, c.links);
    EXPECT_EQ(urls(primitives[0]), c.expected) << c.name;
    // Confidence is checked only where a hint was attached; the cases expecting no URL skip it.
    if (!primitives[0].hints.empty()) {
      EXPECT_FLOAT_EQ(primitives[0].hints[0].confidence, 0.95f);
    }
  }
}

// One full-page link meets five primitives. Only the first qualifies: the others have zero width,
// lie on page 1, already have a Link hint, or are not Text.
TEST(PdfLinkHints, OnlyUnlinkedTextOfThePage) {
  const std::vector<LinkAnnotation> links = {{"https://x/", {0.0f, 0.0f, 1.0f, 1.0f}}};
  std::vector<model::Primitive> primitives = {
      word(0.1f, 0.1f, 0.1f, 0.1f), word(0.1f, 0.3f, 0.0f, 0.1f), word(0.1f, 0.5f, 0.1f, 0.1f, 1),
      word(0.5f, 0.5f, 0.1f, 0.1f)};
  // This existing Link hint at confidence 1.0 keeps the covering link from adding a second one.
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

// Letter-size boxes, 612 by 792 points, used to normalize annotation rectangles.
const model::PageDimensions kLetter{{0, 0, 612, 792}, {0, 0, 612, 792}, 0, 612, 792};

// The fixture's links come back in annotation order, including one whose URI is given as a name.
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

// A text primitive whose characters stand 0.01 apart from x 0.1 on one line, with its positions.
model::Primitive line_of(std::u32string_view text, std::uint64_t order) {
  model::PrimitiveKind::Text content;
  std::vector<model::CharPosition> positions;
  float x = 0.1f;
  for (const char32_t ch : text) {
    pages::text::append_utf8(content.content, ch);
    positions.push_back(model::CharPosition{ch, {x, 0.2f, 0.01f, 0.02f}});
    x += 0.01f;
  }
  content.char_positions = std::move(positions);
  model::Primitive primitive;
  primitive.kind = model::PrimitiveKind(std::move(content));
  // The width is x − 0.1, which is the character count times 0.01 up to float rounding; for 27
  // characters that is about 0.27.
  primitive.bbox = model::BoundingBox{0.1f, 0.2f, x - 0.1f, 0.02f};
  primitive.emission_order = order;
  return primitive;
}

// "Read the " covers x 0.10 .. 0.19 and "example link" covers 0.19 .. 0.31, which matches the
// link's x range. The link spans y 0.19 .. 0.24 and holds the characters at 0.20 .. 0.22.
TEST(PdfLinkHints, LinkOverPartOfALineCutsItAtTheLinkEdges) {
  // "Read the " is 9 characters: "example link" stands at x 0.19 .. 0.31.
  std::vector<model::Primitive> primitives = {word(0.0f, 0.0f, 0.1f, 0.1f),
                                              line_of(U"Read the example link in it", 5)};
  primitives[0].emission_order = 4;  // an earlier page's primitive stays as it is
  model::Primitive path;
  path.kind = model::PrimitiveKind(model::PrimitiveKind::Line{});
  path.emission_order = 6;
  primitives.push_back(path);
  std::uint64_t counter = 7;
  const std::vector<LinkAnnotation> links = {
      {"https://example.com/x", {0.19f, 0.19f, 0.12f, 0.05f}}};
  // Page primitives start at index 1. The cut gives the pieces orders 5, 6 and 7, moves the path
  // to 8 and the counter to 9; primitive 0, with order 4, is left as it is.
  split_text_at_links(primitives, 1, links, counter);
  // Runs in the same order as apply_link_annotations. The covered piece already carries its link's
  // hint from the cut, so attach adds none, which is why its URL list has exactly one entry.
  attach_link_hints(std::span<model::Primitive>(primitives).subspan(1), 0, links);
  ASSERT_EQ(primitives.size(), 5U);
  // The spaces at the cut points fall out of the pieces: the first piece is "Read the", not "Read
  // the ".
  EXPECT_EQ(primitives[1].text()->content, "Read the");
  EXPECT_EQ(primitives[2].text()->content, "example link");
  EXPECT_EQ(primitives[3].text()->content, "in it");
  EXPECT_EQ(urls(primitives[1]), Strings{});
  EXPECT_EQ(urls(primitives[2]), Strings{"https://example.com/x"});
  EXPECT_EQ(urls(primitives[3]), Strings{});
  EXPECT_NEAR(primitives[2].bbox.x, 0.19f, 1e-6f);
  EXPECT_NEAR(primitives[2].bbox.width, 0.12f, 1e-6f);
  ASSERT_EQ(primitives[2].text()->char_positions->size(), 12U);
  const std::vector<std::uint64_t> orders = {
      primitives[0].emission_order, primitives[1].emission_order, primitives[2].emission_order,
      primitives[3].emission_order, primitives[4].emission_order};
  EXPECT_EQ(orders, (std::vector<std::uint64_t>{4, 5, 6, 7, 8}));
  EXPECT_EQ(counter, 9U);

  // A link over the whole primitive, or over none of it, leaves it whole.
  std::vector<model::Primitive> whole = {line_of(U"all of it", 0)};
  std::uint64_t whole_counter = 1;
  split_text_at_links(whole, 0, {{{"u", {0.0f, 0.0f, 1.0f, 1.0f}}}}, whole_counter);
  split_text_at_links(whole, 0, {{{"u", {0.5f, 0.5f, 0.1f, 0.1f}}}}, whole_counter);
  ASSERT_EQ(whole.size(), 1U);
  EXPECT_EQ(whole[0].text()->content, "all of it");
  EXPECT_EQ(whole_counter, 1U);
}

std::vector<std::string> hint_texts(const model::Primitive& primitive) {
  std::vector<std::string> out;
  for (const model::SemanticHint& hint : primitive.hints)
    out.push_back(to_string(hint.kind));
  return out;
}

TEST(PdfLinkHints, CutsFallBetweenWordsAndPiecesContinueTheirPrimitive) {
  // "Intro see here for more": "see" stands at x 0.16 .. 0.19, "for" at 0.25 .. 0.28. The link
  // ends inside "for" (its first character only) and starts inside "Intro" (its last two): each
  // word goes with the link holding its centre.
  std::vector<model::Primitive> primitives = {line_of(U"Intro see here for more", 0)};
  primitives[0].hints = {
      model::SemanticHint::from_format(model::HintKind::SectionStart{"S"}),
      model::SemanticHint::from_format(model::HintKind::ListItem{0, false, std::nullopt}),
      model::SemanticHint::from_format(model::HintKind::SectionEnd{})};
  std::uint64_t counter = 1;
  const std::vector<LinkAnnotation> links = {{"https://l/", {0.13f, 0.19f, 0.13f, 0.05f}}};
  split_text_at_links(primitives, 0, links, counter);
  ASSERT_EQ(primitives.size(), 3U);
  EXPECT_EQ(primitives[0].text()->content, "Intro");
  EXPECT_EQ(primitives[1].text()->content, "see here");
  EXPECT_EQ(primitives[2].text()->content, "for more");
  // The first piece opens the section and the item, the last one closes the section, the later
  // ones continue the primitive.
  EXPECT_EQ(hint_texts(primitives[0]), (Strings{"SecStart(S)", "Li(d=0,ul,g=-)"}));
  EXPECT_EQ(hint_texts(primitives[1]), (Strings{"Li(d=0,ul,g=-)", "Cont", "Link(https://l/)"}));
  EXPECT_EQ(hint_texts(primitives[2]), (Strings{"Li(d=0,ul,g=-)", "SecEnd", "Cont"}));

  // Text of no structure element gives pieces with no hint but their link.
  std::vector<model::Primitive> plain = {line_of(U"Intro see here for more", 0)};
  // The counter carries over from above; the test only checks the pieces' hints.
  split_text_at_links(plain, 0, links, counter);
  ASSERT_EQ(plain.size(), 3U);
  EXPECT_EQ(hint_texts(plain[0]), Strings{});
  EXPECT_EQ(hint_texts(plain[1]), Strings{"Link(https://l/)"});
  EXPECT_EQ(hint_texts(plain[2]), Strings{});

  // A link over parts of two words alone, each less than half of it, cuts nothing.
  std::vector<model::Primitive> inside = {line_of(U"abcdef ghijkl", 0)};
  // The link spans x 0.14 .. 0.19. The centre of "abcdef" (0.13) and the centre of "ghijkl" (0.20)
  // both fall outside it, so no word belongs to the link.
  split_text_at_links(inside, 0, {{{"u", {0.14f, 0.19f, 0.05f, 0.05f}}}}, counter);
  ASSERT_EQ(inside.size(), 1U);
}

// A page beyond the tree and a page with no /Annots both fail extraction with these messages, yet
// neither adds a warning.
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
  std::uint64_t order = 0;
  apply_link_annotations(plain, 0, kLetter, primitives, 0, order, warnings, nullptr);
  apply_link_annotations(document, 5, kLetter, primitives, 0, order, warnings, nullptr);
  EXPECT_TRUE(warnings.empty());
  // A page dictionary whose /Annots is not an array is.
  const engine::Object page = engine::Object::dictionary({"Annots"}, {engine::Object::integer(3)});
  apply_link_annotations(document, 0, kLetter, primitives, 0, order, warnings, &page);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(to_string(warnings[0]),
            "[p0] PartialExtraction: Page 0: failed to extract link annotations: /Annots is not an "
            "array");
}

}  // namespace
}  // namespace kivo::formats::pdf::annotations
