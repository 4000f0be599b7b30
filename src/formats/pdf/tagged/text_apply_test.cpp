#include "formats/pdf/tagged/text_apply.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace kivo::formats::pdf::tagged::text_apply {
namespace {

using kivo::model::HintKind;
using kivo::model::SemanticHint;
using kivo::model::ValueOrigin;

types::TextSpan span(std::string text, std::optional<std::uint32_t> mcid, float x = 0.1f) {
  types::TextSpan out;
  out.text = std::move(text);
  out.mcid = mcid;
  out.bbox = kivo::model::BoundingBox{x, 0.5f, 0.1f, 0.02f};
  out.font_name = "Helvetica";
  out.font_size = 12.0f;
  out.char_positions.push_back(kivo::model::CharPosition{'x', out.bbox});
  return out;
}

const SemanticHint kPara = SemanticHint::from_format(HintKind::Paragraph{});
const SemanticHint kStart = SemanticHint::from_format(HintKind::SectionStart{"S"});
const SemanticHint kEnd = SemanticHint::from_format(HintKind::SectionEnd{});

model::ContentItem content(std::uint32_t mcid, std::vector<SemanticHint> hints = {kPara}) {
  return model::ContentItem{std::move(hints), std::nullopt, std::nullopt, mcid, {}};
}

std::vector<std::string> texts(const TaggedTextResult& result) {
  std::vector<std::string> out;
  for (const TaggedTextSpan& tagged : result.spans)
    out.push_back(tagged.span.text);
  return out;
}

TEST(TaggedTextBinding, StructureOrderAndPendingHints) {
  model::TaggedPageContext page;
  page.reading_items = {model::HintItem{kStart}, content(2), content(1), content(5),
                        model::HintForPreviousItem{kEnd}};
  std::vector<types::TextSpan> spans = {span("one", 1), span("two a", 2),
                                        span("free", std::nullopt), span("two b", 2)};
  const TaggedTextResult result = bind_spans_to_reading_items(std::move(spans), page);
  EXPECT_EQ(texts(result), (std::vector<std::string>{"two a", "two b", "one", "free"}));
  // The section start goes to the first span of MCID 2 only; the end to the last bound span.
  EXPECT_EQ(result.spans[0].hints, (std::vector<SemanticHint>{kPara, kStart}));
  EXPECT_EQ(result.spans[1].hints, std::vector<SemanticHint>{kPara});
  EXPECT_EQ(result.spans[2].hints, (std::vector<SemanticHint>{kPara, kEnd}));
  EXPECT_TRUE(result.spans[3].hints.empty());
  EXPECT_EQ(result.fallback_spans, 1U);
  EXPECT_EQ(result.unmatched_items, 1U);  // MCID 5 has no span
  EXPECT_EQ(result.unanchored_hints, 0U);
}

TEST(TaggedTextBinding, LaterSpansOfOneBlockContinueIt) {
  const SemanticHint cont = SemanticHint::from_format(HintKind::ContinuesPrevious{});
  const auto in_block = [](std::uint32_t mcid, std::optional<std::size_t> block) {
    model::ContentItem item = content(mcid);
    if (block)
      item.block = model::TextBlock{*block, false};
    return item;
  };
  model::TaggedPageContext page;
  // Block 7 is drawn as two lines of MCID 1 and a line of MCID 2; block 8 and the span outside
  // every block start afresh, and so does the span no item claims.
  page.reading_items = {in_block(1, 7), in_block(2, 7), in_block(3, 8), in_block(4, std::nullopt),
                        in_block(5, std::nullopt)};
  std::vector<types::TextSpan> spans = {span("a", 1), span("b", 1), span("c", 2), span("d", 3),
                                        span("e", 4), span("f", 5), span("g", 9)};
  const TaggedTextResult result = bind_spans_to_reading_items(std::move(spans), page);
  ASSERT_EQ(result.spans.size(), 7U);
  const std::vector<bool> want = {false, true, true, false, false, false, false};
  for (std::size_t idx = 0; idx < want.size(); ++idx) {
    const std::vector<SemanticHint>& hints = result.spans[idx].hints;
    EXPECT_EQ(std::find(hints.begin(), hints.end(), cont) != hints.end(), want[idx])
        << result.spans[idx].span.text;
  }
}

TEST(TaggedTextBinding, TextOutsideTheStructureUnderAnElementsLineEndsThatElement) {
  // A cell of two marked pieces on one line, an address drawn under them in two lines outside
  // every marked content, then a paragraph lower down; a text far below every line and one
  // beside a line (not under it) still follow in physical order at the end.
  const SemanticHint cell = SemanticHint::from_format(HintKind::TableCell{0, 1, 1, 1});
  const SemanticHint cont = SemanticHint::from_format(HintKind::ContinuesPrevious{});
  const auto at = [](types::TextSpan out, float x, float y) {
    out.bbox = kivo::model::BoundingBox{x, y, 0.1f, 0.02f};
    return out;
  };
  const auto in_cell = [&cell](std::uint32_t mcid) {
    model::ContentItem item = content(mcid, {cell});
    item.block = model::TextBlock{3, false};
    return item;
  };
  model::TaggedPageContext page;
  page.reading_items = {in_cell(1), in_cell(2), content(3)};
  std::vector<types::TextSpan> spans = {at(span("github", 1), 0.3f, 0.5f),
                                        at(span(".com", 2), 0.4f, 0.5f),
                                        at(span("beside", std::nullopt), 0.6f, 0.51f),
                                        at(span("(https://git", std::nullopt), 0.3f, 0.525f),
                                        at(span("hub.com)", std::nullopt), 0.3f, 0.55f),
                                        at(span("Below", 3), 0.1f, 0.7f),
                                        at(span("footer", std::nullopt), 0.1f, 0.95f)};
  const TaggedTextResult result = bind_spans_to_reading_items(std::move(spans), page);
  EXPECT_EQ(texts(result), (std::vector<std::string>{"github", ".com", "(https://git", "hub.com)",
                                                     "Below", "beside", "footer"}));
  ASSERT_EQ(result.spans.size(), 7U);
  for (std::size_t idx = 2; idx < 4; ++idx)
    EXPECT_EQ(result.spans[idx].hints, (std::vector<SemanticHint>{cell, cont}));
  // The address is not bound to the structure either: all four count as fallback text.
  EXPECT_EQ(result.fallback_spans, 4U);
}

TEST(TaggedTextBinding, TextOutsideTheStructureGoesWhereItsLineSaysOrToTheFallback) {
  // A text drawn outside every marked content under a bound line ("Above"), with another bound
  // span ("Next") somewhere: it runs on from the line above in that line's size, unless the line
  // is a heading's or text of another element stands beside it on its own line; set right after
  // bound text on its line it follows that text; drawn over bound text it goes nowhere.
  const SemanticHint heading = SemanticHint::from_format(HintKind::Heading{1});
  const auto at = [](types::TextSpan out, float x, float y, float size) {
    out.bbox = kivo::model::BoundingBox{x, y, 0.1f, 0.02f};
    out.font_size = size;
    return out;
  };
  struct Case {
    const char* name;
    std::vector<SemanticHint> above_hints;
    float size;            // of the text drawn outside
    float next_x, next_y;  // where "Next" stands
    bool next_in_above;    // "Next" is of the block of "Above"
    std::vector<std::string> want;
    bool placed;  // the text takes the hints of the span it goes next to (a paragraph's)
  };
  const std::vector<std::string> runs_on = {"Above", "drawn", "Next"};
  const std::vector<std::string> after_next = {"Above", "Next", "drawn"};
  const Case cases[] = {
      {"under a paragraph's line in its size", {kPara}, 12.0f, 0.5f, 0.8f, false, runs_on, true},
      {"under a heading", {heading}, 12.0f, 0.5f, 0.8f, false, after_next, false},
      {"in another size", {kPara}, 9.0f, 0.5f, 0.8f, false, after_next, false},
      {"before another element's text on its line",
       {kPara},
       12.0f,
       0.21f,
       0.525f,
       false,
       after_next,
       false},
      {"before its own element's text on its line",
       {kPara},
       12.0f,
       0.21f,
       0.525f,
       true,
       runs_on,
       true},
      {"right after bound text on its line",
       {heading},
       12.0f,
       -0.01f,
       0.525f,
       false,
       after_next,
       true},
      {"drawn over bound text", {kPara}, 12.0f, 0.05f, 0.525f, false, after_next, false},
  };
  for (const Case& c : cases) {
    model::TaggedPageContext page;
    model::ContentItem above = content(1, c.above_hints);
    model::ContentItem next = content(2);
    if (c.next_in_above) {
      above.block = model::TextBlock{4, false};
      next.block = model::TextBlock{4, false};
    }
    page.reading_items = {above, next};
    std::vector<types::TextSpan> spans = {at(span("Above", 1), 0.1f, 0.5f, 12.0f),
                                          at(span("drawn", std::nullopt), 0.1f, 0.525f, c.size),
                                          at(span("Next", 2), c.next_x, c.next_y, 12.0f)};
    const TaggedTextResult result = bind_spans_to_reading_items(std::move(spans), page);
    EXPECT_EQ(texts(result), c.want) << c.name;
    EXPECT_EQ(result.fallback_spans, 1U) << c.name;
    const auto drawn =
        std::find_if(result.spans.begin(), result.spans.end(),
                     [](const TaggedTextSpan& out) { return out.span.text == "drawn"; });
    ASSERT_NE(drawn, result.spans.end()) << c.name;
    EXPECT_EQ(std::find(drawn->hints.begin(), drawn->hints.end(), kPara) != drawn->hints.end(),
              c.placed)
        << c.name;
  }
}

TEST(TaggedTextBinding, TextOutsideTheStructureAboveTheLastParagraphOpensAParagraph) {
  // A picture's caption drawn outside the structure above the page's last bound paragraph comes
  // after it in the fallback: it opens a paragraph of its own instead of running on from it; a
  // text below the paragraph is left as it is, and so is a list's number printed outside the
  // structure, which the page's reading of lists takes as an item.
  const SemanticHint opens =
      SemanticHint::from_heuristic(HintKind::Paragraph{}, 0.9f, "tagged-pdf-role-inference");
  struct Case {
    const char* text;
    float y;
    bool opened;
  };
  const Case cases[] = {{"caption", 0.2f, true},
                        {"caption", 0.7f, false},
                        {"11.", 0.2f, false},
                        {"3) The third point", 0.2f, false},
                        {"\u2022 A bullet's item", 0.2f, false},
                        {"2024. A year", 0.2f, true}};
  for (const Case& c : cases) {
    model::TaggedPageContext page;
    page.reading_items = {content(1)};
    types::TextSpan drawn = span(c.text, std::nullopt);
    drawn.bbox.y = c.y;
    std::vector<types::TextSpan> spans = {std::move(drawn), span("Last paragraph", 1)};
    const TaggedTextResult result = bind_spans_to_reading_items(std::move(spans), page);
    EXPECT_EQ(texts(result), (std::vector<std::string>{"Last paragraph", c.text}));
    EXPECT_EQ(result.spans[1].hints,
              c.opened ? std::vector<SemanticHint>{opens} : std::vector<SemanticHint>{})
        << c.text << " at " << c.y;
  }
}

TEST(TaggedTextBinding, AFieldsPlaceholderAfterItsLabelInARunDoesNotJoinTheNextField) {
  // A run of text outside every paragraph: a heading line, then two fields' labels, the first
  // with its placeholder drawn outside the structure after it. The label's line ended short, so
  // the next label starts a paragraph of the run.
  const SemanticHint cont = SemanticHint::from_format(HintKind::ContinuesPrevious{});
  const auto in_run = [](std::uint32_t mcid) {
    model::ContentItem item = content(mcid, {});
    item.block = model::TextBlock{5, true};
    return item;
  };
  const auto at = [](types::TextSpan out, float x, float y, float width) {
    out.bbox = kivo::model::BoundingBox{x, y, width, 0.017f};
    return out;
  };
  model::TaggedPageContext page;
  page.reading_items = {in_run(1), in_run(2), in_run(3)};
  std::vector<types::TextSpan> spans = {
      at(span("Sign Up For Breaking News Alerts", 1), 0.05f, 0.15f, 0.28f),
      at(span("Email Address *", 2), 0.05f, 0.17f, 0.13f),
      at(span("Your email address", std::nullopt), 0.19f, 0.171f, 0.14f),
      at(span("ZIP Code *", 3), 0.05f, 0.19f, 0.09f)};
  const TaggedTextResult result = bind_spans_to_reading_items(std::move(spans), page);
  ASSERT_EQ(texts(result),
            (std::vector<std::string>{"Sign Up For Breaking News Alerts", "Email Address *",
                                      "Your email address", "ZIP Code *"}));
  const auto continues = [&](std::size_t idx) {
    const std::vector<SemanticHint>& hints = result.spans[idx].hints;
    return std::find(hints.begin(), hints.end(), cont) != hints.end();
  };
  EXPECT_TRUE(continues(2));   // the placeholder follows its label
  EXPECT_FALSE(continues(3));  // the next label starts a paragraph
}

TEST(TaggedTextBinding, APartOfAListItemOnALineBelowStartsALineOfItsText) {
  const SemanticHint item_hint = SemanticHint::from_format(HintKind::ListItem{0, false, {}});
  const auto on_line = [](types::TextSpan out, float x, int line) {
    out.bbox = kivo::model::BoundingBox{x, 0.1f + 0.03f * static_cast<float>(line), 0.1f, 0.02f};
    return out;
  };
  const auto part = [&item_hint](std::uint32_t mcid, std::size_t number, bool block) {
    model::ContentItem item = content(mcid, {item_hint});
    item.block = model::TextBlock{5, false, number, block};
    return item;
  };
  model::TaggedPageContext page;
  // A label and its headline on one line; the headline wrapping inside its part; a source in a
  // part of its own below; an inline part running on in lower case; an inline part starting a
  // line with a capital; a part after a block, in lower case.
  page.reading_items = {part(0, 1, false), part(1, 2, true),  part(2, 3, true),
                        part(3, 4, false), part(4, 5, false), part(5, 6, true)};
  std::vector<types::TextSpan> spans = {
      on_line(span("1.", 0), 0.1f, 0),         on_line(span("Headline", 1), 0.2f, 0),
      on_line(span("wraps here", 1), 0.2f, 1), on_line(span("Source", 2), 0.2f, 2),
      on_line(span("and more", 3), 0.2f, 3),   on_line(span("Teaser", 4), 0.2f, 4),
      on_line(span("caption", 5), 0.2f, 5)};
  const TaggedTextResult result = bind_spans_to_reading_items(std::move(spans), page);
  ASSERT_EQ(result.spans.size(), 7U);
  const SemanticHint run_on = SemanticHint::from_format(HintKind::ContinuesPrevious{false});
  const SemanticHint new_line = SemanticHint::from_format(HintKind::ContinuesPrevious{true});
  const std::vector<std::optional<SemanticHint>> want = {std::nullopt, run_on,   run_on,  new_line,
                                                         run_on,       new_line, new_line};
  for (std::size_t idx = 0; idx < want.size(); ++idx) {
    const std::vector<SemanticHint>& hints = result.spans[idx].hints;
    const auto continues = std::find_if(hints.begin(), hints.end(), [](const SemanticHint& hint) {
      return hint.kind.is<HintKind::ContinuesPrevious>();
    });
    if (!want[idx])
      EXPECT_EQ(continues, hints.end()) << result.spans[idx].span.text;
    else if (continues == hints.end())
      ADD_FAILURE() << result.spans[idx].span.text << " does not continue";
    else
      EXPECT_EQ(*continues, *want[idx]) << result.spans[idx].span.text;
  }
}

TEST(TaggedTextBinding, EverySectionBoundaryReachesItsSpan) {
  const SemanticHint outer = SemanticHint::from_format(HintKind::SectionStart{"Outer"});
  const SemanticHint inner = SemanticHint::from_format(HintKind::SectionStart{std::nullopt});
  const SemanticHint next = SemanticHint::from_format(HintKind::SectionStart{std::nullopt});
  model::TaggedPageContext page;
  // Two sections close after the same span; then a section opens, holds a section that draws no
  // text, and closes after its own text.
  page.reading_items = {
      model::HintItem{outer},           model::HintItem{inner},           content(1),
      model::HintForPreviousItem{kEnd}, model::HintForPreviousItem{kEnd}, model::HintItem{next},
      model::HintItem{inner},           model::HintForPreviousItem{kEnd}, content(2),
      model::HintForPreviousItem{kEnd}};
  const TaggedTextResult result = bind_spans_to_reading_items({span("a", 1), span("b", 2)}, page);
  ASSERT_EQ(texts(result), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(result.spans[0].hints, (std::vector<SemanticHint>{kPara, outer, inner, kEnd, kEnd}));
  // The textless section shows neither bracket, so "b" stays in the section that holds it.
  EXPECT_EQ(result.spans[1].hints, (std::vector<SemanticHint>{kPara, next, kEnd}));
  EXPECT_EQ(result.unanchored_hints, 0U);
}

TEST(TaggedTextBinding, UnanchoredHints) {
  model::TaggedPageContext page;
  page.reading_items = {model::HintForPreviousItem{kEnd}, content(1), model::HintItem{kStart}};
  TaggedTextResult result = bind_spans_to_reading_items({span("a", 1), span("b", 7)}, page);
  // The trailing start reaches the first fallback span.
  EXPECT_EQ(result.spans[1].hints, std::vector<SemanticHint>{kStart});
  EXPECT_EQ(result.unanchored_hints, 1U);

  result = bind_spans_to_reading_items({span("a", 1)}, page);
  EXPECT_EQ(result.unanchored_hints, 2U);  // the leading end and the start with nothing after
}

TEST(TaggedTextBinding, ItemsOfTextlessMcidsAreNotUnmatched) {
  model::TaggedPageContext page;
  page.reading_items = {content(1), content(2), content(3), content(4)};
  const std::vector<std::uint32_t> textless = {2, 3};
  const TaggedTextResult result = bind_spans_to_reading_items({span("a", 1)}, page, textless);
  EXPECT_EQ(texts(result), std::vector<std::string>{"a"});
  EXPECT_EQ(result.unmatched_items, 1U);  // only MCID 4, which the page does not mark at all
  EXPECT_EQ(bind_spans_to_reading_items({span("a", 1)}, page).unmatched_items, 3U);
}

TEST(TaggedTextBinding, ActualTextReplacesItsSpans) {
  model::TaggedPageContext page;
  page.reading_items = {
      model::ActualTextItem{"  Kivo ", {4, 5}, {kPara}, "de", ValueOrigin::Observed, {}},
      model::ActualTextItem{" ", {6}, {kPara}, std::nullopt, std::nullopt, {}}, content(4)};
  std::vector<types::TextSpan> spans = {span("K", 4, 0.1f), span("ivo", 5, 0.3f),
                                        span("blank", 6, 0.6f)};
  const TaggedTextResult result = bind_spans_to_reading_items(spans, page);
  ASSERT_EQ(texts(result), (std::vector<std::string>{"Kivo", "blank"}));
  const TaggedTextSpan& replaced = result.spans[0];
  EXPECT_FLOAT_EQ(replaced.span.bbox.x, 0.1f);
  EXPECT_FLOAT_EQ(replaced.span.bbox.width, 0.3f);
  EXPECT_TRUE(replaced.span.char_positions.empty());
  EXPECT_FALSE(replaced.span.mcid);
  EXPECT_EQ(replaced.span.direction_origin, ValueOrigin::Reconstructed);
  EXPECT_EQ(replaced.geometry.origin, ValueOrigin::Reconstructed);
  EXPECT_EQ(replaced.language, "de");
  // The blank actual text and the later item for MCID 4 bind nothing; "blank" falls back.
  EXPECT_EQ(result.unmatched_items, 2U);
  EXPECT_EQ(result.fallback_spans, 1U);

  const types::TextSpan hebrew = actual_text_span("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", spans);
  EXPECT_EQ(hebrew.direction, kivo::model::TextDirection::Rtl);
}

TEST(TaggedTextBinding, PerMcidMetadataWithoutReadingItems) {
  model::TaggedPageContext page;
  model::TaggedContentMetadata heading;
  heading.add_hint(SemanticHint::from_format(HintKind::Heading{1}));
  page.merge_metadata(3, heading);
  const TaggedTextResult result = bind_spans_by_mcid({span("b", 9), span("a", 3)}, page);
  EXPECT_EQ(texts(result), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(result.spans[0].hints.empty());
  EXPECT_EQ(result.spans[1].hints, heading.hints);
  EXPECT_EQ(result.fallback_spans, 0U);
}

TEST(TaggedTextBinding, GatherSpans) {
  const std::vector<types::TextSpan> spans = {span("a", 1), span("b", 2), span("c", 3)};
  const std::size_t order[] = {2, 0};
  const std::vector<types::TextSpan> gathered = gather_spans(spans, order);
  ASSERT_EQ(gathered.size(), 2U);
  EXPECT_EQ(gathered[0].text, "c");
  EXPECT_EQ(gathered[1].text, "a");
  EXPECT_EQ(gathered[1].char_positions.size(), 1U);
}

}  // namespace
}  // namespace kivo::formats::pdf::tagged::text_apply
