/*
 * Checks Text primitive emission and textless MCID detection. A table of cases covers how a span's
 * own language, the declared language and an estimated direction combine. Two pages sharing one
 * order counter check the primitive fields and emission order. A result with nonzero counters
 * fixes the order and wording of the coverage warnings. A hand-built page content checks which
 * MCIDs count as textless.
 */
#include "formats/pdf/decode/text.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/engine/page_content.hpp"

namespace kivo::formats::pdf::decode::text {
namespace {

// One span with a single character position, so its primitive gets char_positions unless the
// caller clears them.
types::TextSpan span_of(const char* text, model::TextDirection direction,
                        model::ValueOrigin origin) {
  types::TextSpan span;
  span.text = text;
  span.font_name = "Helvetica";
  span.direction = direction;
  span.direction_origin = origin;
  span.char_positions = {model::CharPosition{U'x', {}}};
  return span;
}

TEST(PdfTextEmission, LanguageAndRightToLeftOverride) {
  using model::TextDirection;
  using model::ValueOrigin;
  struct Case {
    const char* name;
    std::optional<std::string> declared;
    std::optional<std::string> own;
    ValueOrigin direction_origin;
    std::optional<std::string> language;
    std::optional<ValueOrigin> language_origin;
    TextDirection direction;
  };
  // "three-letter subtag" fails the two-letter check, and "letters are never overridden" has a
  // Reconstructed direction, so both stay Ltr.
  const Case cases[] = {
      {"declared applies", "en", std::nullopt, ValueOrigin::Reconstructed, "en",
       ValueOrigin::Reconstructed, TextDirection::Ltr},
      {"own language kept", "en", "fr", ValueOrigin::Reconstructed, "fr", ValueOrigin::Observed,
       TextDirection::Ltr},
      {"no language", std::nullopt, std::nullopt, ValueOrigin::Estimated, std::nullopt,
       std::nullopt, TextDirection::Ltr},
      {"digits under he-IL", "he-IL", std::nullopt, ValueOrigin::Estimated, "he-IL",
       ValueOrigin::Reconstructed, TextDirection::Rtl},
      {"digits under AR_eg", "AR_eg", std::nullopt, ValueOrigin::Estimated, "AR_eg",
       ValueOrigin::Reconstructed, TextDirection::Rtl},
      {"three-letter subtag", "heb", std::nullopt, ValueOrigin::Estimated, "heb",
       ValueOrigin::Reconstructed, TextDirection::Ltr},
      {"letters are never overridden", "he", std::nullopt, ValueOrigin::Reconstructed, "he",
       ValueOrigin::Reconstructed, TextDirection::Ltr},
  };
  for (const Case& c : cases) {
    TaggedTextResult result;
    // Positional fields: span, hints, own language, language origin, geometry; the origin is set
    // to Observed only when the span has its own language.
    TaggedTextSpan tagged{
        span_of("12", TextDirection::Ltr, c.direction_origin), {}, c.own, std::nullopt, {}};
    if (c.own)
      tagged.language_origin = ValueOrigin::Observed;
    result.spans.push_back(tagged);
    std::uint64_t order = 0;
    std::vector<model::Warning> warnings;
    std::vector<model::Primitive> primitives;
    emit_tagged_text_primitives(result, 3, c.declared, order, warnings, primitives);
    ASSERT_EQ(primitives.size(), 1U) << c.name;
    const model::PrimitiveKind::Text* text = primitives[0].text();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->language, c.language) << c.name;
    EXPECT_EQ(text->language_origin, c.language_origin) << c.name;
    EXPECT_EQ(text->direction, c.direction) << c.name;
    EXPECT_EQ(primitives[0].page, 3U);
    // A fresh result has no nonzero counter, so emission adds no warning.
    EXPECT_TRUE(warnings.empty());
  }
}

TEST(PdfTextEmission, CountersAndPrimitiveFields) {
  std::uint64_t order = 0;
  std::vector<model::Warning> warnings;
  std::vector<model::Primitive> primitives;
  // Two pages of three spans share one counter, so emission orders run 0 to 5 and the page is idx
  // / 3.
  for (std::uint32_t page = 0; page < 2; ++page) {
    std::vector<types::TextSpan> spans;
    for (int idx = 0; idx < 3; ++idx)
      spans.push_back(span_of("a", model::TextDirection::Ltr, model::ValueOrigin::Reconstructed));
    // Cleared positions must come out as nullopt.
    spans[1].char_positions.clear();
    spans[2].color = model::Color{255, 0, 0, 255};
    emit_tagged_text_primitives(build_untagged_text_result(std::move(spans)), page, std::nullopt,
                                order, warnings, primitives);
  }
  ASSERT_EQ(primitives.size(), 6U);
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    EXPECT_EQ(primitives[idx].emission_order, idx);
    EXPECT_EQ(primitives[idx].page, idx / 3);
    EXPECT_TRUE(primitives[idx].hints.empty());
    EXPECT_EQ(primitives[idx].geometry,
              (model::GeometryProvenance{model::ValueOrigin::Observed,
                                         model::GeometrySpace::PhysicalPage}));
  }
  EXPECT_TRUE(primitives[0].text()->char_positions.has_value());
  EXPECT_FALSE(primitives[1].text()->char_positions.has_value());  // none rather than an empty list
  EXPECT_EQ(primitives[2].text()->color, (model::Color{255, 0, 0, 255}));
  EXPECT_EQ(order, 6U);
}

TEST(PdfTextEmission, CoverageWarningsInOrder) {
  TaggedTextResult result;
  // Ten spans with 3 fallback spans, 1 unmatched item and 2 unanchored hints give four warnings,
  // the coverage one reading 7 of 10.
  for (int idx = 0; idx < 10; ++idx) {
    result.spans.push_back(
        TaggedTextSpan{span_of("a", model::TextDirection::Ltr, model::ValueOrigin::Reconstructed)});
  }
  result.fallback_spans = 3;
  result.unmatched_items = 1;
  result.unanchored_hints = 2;
  std::uint64_t order = 0;
  std::vector<model::Warning> warnings;
  std::vector<model::Primitive> primitives;
  emit_tagged_text_primitives(result, 4, std::nullopt, order, warnings, primitives);
  ASSERT_EQ(warnings.size(), 4U);
  EXPECT_EQ(warnings[0].message,
            "Tagged PDF structure tree on page 4 referenced 1 text item(s) that could not be "
            "matched to extracted spans");
  EXPECT_EQ(warnings[1].message,
            "Tagged PDF page 4 emitted 3 text span(s) in physical fallback order because they were "
            "not bound into the "
            "structure tree");
  EXPECT_EQ(warnings[2].message,
            "Tagged PDF page 4 structure coverage: 7 of 10 emitted text span(s) were bound to the "
            "structure tree, with 3 "
            "fallback span(s) and 1 unmatched structure item(s)");
  EXPECT_EQ(warnings[3].message,
            "Tagged PDF page 4 emitted 2 structural boundary hint(s) that could not be anchored to "
            "text spans on this page");
  for (const model::Warning& warning : warnings) {
    EXPECT_EQ(warning.page, 4U);
    EXPECT_EQ(warning.kind, model::WarningKind::PartialExtraction);
  }
}

TEST(PdfTextBinding, TextlessMcidsAreThoseMarkedAroundNoVisibleCharacter) {
  engine::PageContent content;
  // Returns the index of the new marked content, which draw stores as the character's
  // marked_content.
  const auto mark = [&](std::optional<std::uint32_t> mcid, std::string tag) {
    engine::MarkedContent marked;
    marked.mcid = mcid;
    marked.tag = std::move(tag);
    content.marked_contents.push_back(std::move(marked));
    return static_cast<std::uint32_t>(content.marked_contents.size() - 1);
  };
  const auto draw = [&](char32_t ch, std::uint32_t marked) {
    engine::TextChar text_char;
    text_char.unicode = ch;
    text_char.marked_content = marked;
    content.chars.push_back(text_char);
  };
  draw(U'A', mark(7, "P"));                // MCID 7: a letter
  draw(U' ', mark(3, "P"));                // MCID 3: a space only
  mark(5, "Figure");                       // MCID 5: a path or an image
  draw(U'\u00A0', mark(9, "Span"));        // MCID 9: a space, then
  draw(U'b', mark(9, "P"));                // a letter in another context
  draw(U'c', mark(std::nullopt, "Span"));  // no MCID
  // 7 has a letter and 9 has "b" in another context, so both are inked; 3 has only a space and 5
  // has no character, so both are textless; the entry without an MCID is skipped.
  EXPECT_EQ(textless_mcids(content), (std::vector<std::uint32_t>{3, 5}));
}

}  // namespace
}  // namespace kivo::formats::pdf::decode::text
