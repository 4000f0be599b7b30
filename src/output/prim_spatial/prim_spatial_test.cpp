/*
 * Runs the primitive renderer end to end. Stream builds primitives with a page and hints, and
 * render_cases pairs each stream with the plain text and the Markdown it must give. The tests run
 * every case through render_impl. They check that BlockCollector, fed the same primitives in
 * either order, gives the same non-empty pages as render_each_page. They also check that roll_back
 * drops what came after a mark, and that a huge page count or far sheet coordinates keep the
 * output small.
 */
#include "output/prim_spatial/prim_spatial.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/hints.hpp"
#include "model/metadata.hpp"
#include "model/primitives.hpp"

namespace kivo::output::prim_spatial {
namespace {

namespace hk = model::hint_kind;

// Builds primitives of one stream; the emission counter follows the order of calls unless set.
class Stream {
 public:
  // Sets only the content, so bold and italic come from the payload's defaults; styled sets them
  // as well.
  Stream& text(std::string content, std::uint32_t page, std::vector<model::HintKind> hints = {}) {
    model::PrimitiveKind::Text payload;
    payload.content = std::move(content);
    return add(payload, page, std::move(hints));
  }
  Stream& styled(std::string content, std::uint32_t page, bool bold, bool italic,
                 std::vector<model::HintKind> hints = {}) {
    model::PrimitiveKind::Text payload;
    payload.content = std::move(content);
    payload.bold = bold;
    payload.italic = italic;
    return add(payload, page, std::move(hints));
  }
  // Lines and images give no block, so their pages exist but hold no text. The separator cases use
  // them.
  Stream& line(std::uint32_t page) { return add(model::PrimitiveKind::Line{}, page, {}); }
  Stream& image(std::uint32_t page) { return add(model::PrimitiveKind::Image{}, page, {}); }
  // Changes the counter of the primitive added last only, so it must follow the call that adds
  // that primitive.
  Stream& order(std::uint64_t emission_order) {
    primitives_.back().emission_order = emission_order;
    return *this;
  }
  const std::vector<model::Primitive>& primitives() const { return primitives_; }

 private:
  // Each SemanticHint is made with from_format from the given kind, and the emission counter
  // defaults to the primitive's index, which is the order of calls.
  Stream& add(model::PrimitiveKind kind, std::uint32_t page, std::vector<model::HintKind> hints) {
    model::Primitive primitive;
    primitive.kind = std::move(kind);
    primitive.page = page;
    primitive.emission_order = primitives_.size();
    // x falls by 0.1 per primitive: 0.9 for the first, 0.8 for the second. Ordering by boxes would
    // therefore reverse the call order that every expected output follows.
    primitive.bbox =
        model::BoundingBox{0.9f - 0.1f * static_cast<float>(primitives_.size()), 0.5f, 0.1f, 0.1f};
    for (model::HintKind& hint : hints)
      primitive.hints.push_back(model::SemanticHint::from_format(std::move(hint)));
    primitives_.push_back(std::move(primitive));
    return *this;
  }
  std::vector<model::Primitive> primitives_;
};

// page_count goes straight to render_impl. text and markdown are the full outputs expected with
// markdown false and true.
struct Case {
  const char* name;
  Stream stream;
  std::uint32_t page_count;
  const char* text;
  const char* markdown;
};

// Separators follow the pages that hold primitives, never page_count. Text on page indexes 0 and 4
// with a count of 2 writes "--- page 5 ---", the index plus one. A page with only a line still
// writes its separator and nothing more. Index 0 never gets a separator, so text only on index 1
// starts with "--- page 2 ---". "second" gets counter 7 and "first" counter 3, so "first" is
// written first despite coming later in the input.
std::vector<Case> render_cases() {
  // Heading level 9 is written with six "#". Depth 200 writes 32 spaces, at the four spaces per
  // level seen in the nested case. "Apple" and "green" share cell (1,0) and join as "Apple green".
  // "in" sits in row 1, column 1 because of its flattened-cell hints rather than the (0,0) of its
  // own cell hint. After joining, "Home" and "statement" each keep their own link. Each page
  // writes its own table, so page 2 repeats the rule under an empty header row.
  return {
      {"no primitives", Stream(), 3, "", ""},
      {"white space only gives no block", Stream().text(" \t\xC2\xA0\n", 0), 1, "", ""},
      {"primitive on page index 4 with page count 2", Stream().text("a", 0).text("b", 4), 2,
       "a\n\n--- page 5 ---\n\nb\n", "a\n\n---\n\nb\n"},
      {"later page with only a line keeps its separator", Stream().text("a", 0).line(1), 1,
       "a\n\n--- page 2 ---\n", "a\n\n---\n"},
      {"page 0 empty, page 1 has text", Stream().text("x", 1), 1, "--- page 2 ---\n\nx\n",
       "---\n\nx\n"},
      {"image-only page between text pages", Stream().text("a", 0).image(1).text("c", 2), 3,
       "a\n\n--- page 2 ---\n\n--- page 3 ---\n\nc\n", "a\n\n---\n\n---\n\nc\n"},
      {"emission order, not input order or boxes",
       Stream().text("second", 0).order(7).text("first", 0).order(3), 1, "first\n\nsecond\n",
       "first\n\nsecond\n"},
      {"content is trimmed", Stream().text("  padded\t", 0), 1, "padded\n", "padded\n"},
      {"heading hint level 0 leaves a paragraph",
       Stream().text("plain", 0, {hk::Heading{0}}).text("Big", 0, {hk::Heading{9}}), 1,
       "plain\n\nBig\n", "plain\n\n###### Big\n"},
      {"nested list items indent by depth in Markdown and render flat in text",
       Stream()
           .text("Intro", 0)
           .text("one", 0, {hk::ListItem{0, true, 1}})
           .text("inner", 0, {hk::ListItem{1, false, 2}})
           .text("innermost", 0, {hk::ListItem{2, true, 3}})
           .text("two", 0, {hk::ListItem{0, true, 1}})
           .text("After", 0),
       1, "Intro\n  - one\n- inner\n  - innermost\n  - two\n\nAfter\n",
       "Intro\n1. one\n    - inner\n        1. innermost\n1. two\n\nAfter\n"},
      {"list depth beyond the deepest level is written at that level",
       Stream().text("deep", 0, {hk::ListItem{200, false, std::nullopt}}), 1, "- deep\n",
       "                                - deep\n"},
      {"links and flags; emphasis hints do not set flags",
       Stream()
           .styled("Site", 0, true, true, {hk::Link{"https://x.org/a_(b)"}})
           .text("Quiet", 0, {hk::Emphasis{}, hk::Strong{}}),
       1, "Site\n\nQuiet\n", "[***Site***](https://x.org/a_(b))\n\nQuiet\n"},
      {"later link hint replaces the earlier",
       Stream().text("L", 0, {hk::Link{"a"}, hk::Link{"b"}}), 1, "L\n", "[L](b)\n"},
      {"header row and cells with a merged cell in Markdown",
       Stream()
           .styled("Name", 0, true, false, {hk::TableHeader{0}})
           .styled("Qty", 0, true, false, {hk::TableHeader{1}})
           .text("Apple", 0, {hk::TableCell{1, 0, 2, 1}})
           .text("3", 0, {hk::TableCell{1, 1, 1, 1}})
           .text("green", 0, {hk::TableCell{1, 0, 2, 1}})
           .text("5", 0, {hk::TableCell{2, 1, 1, 1}}),
       1, "Name        | Qty\n------------+----\nApple green | 3  \n            | 5\n",
       "| **Name**    | **Qty** |\n| ----------- | ------- |\n| Apple green | 3       |\n|         "
       "    | 5       |\n"},
      {"table header and cell hints replace each other",
       Stream().text("a", 0, {hk::TableCell{3, 0, 1, 1}, hk::TableHeader{1}}), 1,
       "    | a  \n----+----\n", "|     | a   |\n| --- | --- |\n"},
      {"region outranks by rank whatever the hint order",
       Stream()
           .text("h", 0, {hk::TableCell{0, 0, 1, 1}, hk::Footnote{"1"}, hk::PageHeader{}})
           .text("f", 0, {hk::TableCell{0, 1, 1, 1}, hk::PageFooter{}, hk::Footnote{"2"}}),
       1, "h   | f  \n----+----\n", "| h   | f   |\n| --- | --- |\n"},
      {"text of a nested table joins its outermost enclosing cell in run order",
       Stream()
           .text("Name", 0, {hk::TableCell{0, 0, 1, 1}})
           .text("Notes", 0, {hk::TableCell{0, 1, 1, 1}})
           .text("Ada", 0, {hk::TableCell{1, 0, 1, 1}})
           .text("before", 0, {hk::TableCell{1, 1, 1, 1}})
           .text("in", 0,
                 {hk::ContainedInTableCell{1, 1, 1}, hk::FlattenedFromTableCell{1, 1, 1},
                  hk::ContainedInTableCell{0, 0, 2}, hk::FlattenedFromTableCell{0, 0, 2},
                  hk::ContainedInTableCell{0, 0, 0}, hk::TableCell{0, 0, 1, 1}})
           .text("after", 0, {hk::TableCell{1, 1, 1, 1}}),
       1, "Name | Notes          \n-----+----------------\nAda  | before in after\n",
       "| Name | Notes           |\n| ---- | --------------- |\n| Ada  | before in after |\n"},
      {"table cell hint beats heading",
       Stream().text("T", 0, {hk::Heading{1}, hk::TableCell{0, 0, 1, 1}}), 1, "T  \n---\n",
       "| T   |\n| --- |\n"},
      {"a block that continues the one before it joins it on one line",
       Stream()
           .text("Total age", 0)
           .text("62", 0, {hk::ContinuesPrevious{}})
           .text("years", 0, {hk::ContinuesPrevious{}})
           .text("Below", 0),
       1, "Total age 62 years\n\nBelow\n", "Total age 62 years\n\nBelow\n"},
      {"links of joined blocks keep to their own words",
       Stream()
           .text("Home", 0, {hk::Link{"https://x.org/"}})
           .text("and", 0, {hk::ContinuesPrevious{}})
           .text("statement", 0, {hk::Link{"https://x.org/s"}, hk::ContinuesPrevious{}}),
       1, "Home and statement\n", "[Home](https://x.org/) and [statement](https://x.org/s)\n"},
      {"table cells neither continue a block nor are continued",
       Stream()
           .text("p", 0)
           .text("c", 0, {hk::ContinuesPrevious{}, hk::TableCell{0, 0, 1, 1}})
           .text("q", 0, {hk::ContinuesPrevious{}}),
       1, "p\n\nc  \n---\n\nq\n", "p\n\n| c   |\n| --- |\n\nq\n"},
      {"cell spanning pages repeats its separator rule",
       Stream().text("a", 0, {hk::TableCell{0, 0, 1, 1}}).text("b", 1, {hk::TableCell{1, 0, 1, 1}}),
       1, "a  \n---\n\n--- page 2 ---\n\n   \n---\nb\n",
       "| a   |\n| --- |\n\n---\n\n|     |\n| --- |\n| b   |\n"},
  };
}

// Every case is rendered twice, as plain text and as Markdown, with the case's page_count.
TEST(PrimSpatialRenderTest, RendersPrimitiveStreams) {
  for (const Case& c : render_cases()) {
    EXPECT_EQ(render_impl(c.stream.primitives(), c.page_count, false), c.text)
        << "for case " << c.name;
    EXPECT_EQ(render_impl(c.stream.primitives(), c.page_count, true), c.markdown)
        << "for case " << c.name;
  }
}

// Non-empty pages, as the Document API keeps them.
using Pages = std::vector<std::pair<std::uint32_t, std::string>>;

// Empty texts are dropped because render_each_page visits a page of only lines or images with
// empty text, while BlockCollector never visits a page without blocks. Without this the two lists
// could not be compared.
std::function<void(std::uint32_t, std::string)> keeping_pages(Pages& pages) {
  return [&pages](std::uint32_t page, std::string text) {
    if (!text.empty())
      pages.emplace_back(page, std::move(text));
  };
}

// render_each_page is rvalue-qualified and uses up the blocks, hence std::move on the collector.
Pages collected(std::vector<model::Primitive> arriving, bool markdown) {
  BlockCollector collector;
  for (model::Primitive& primitive : arriving)
    collector.add(std::move(primitive));
  Pages pages;
  std::move(collector).render_each_page(markdown, keeping_pages(pages));
  return pages;
}

// Emission counters are distinct within each case, and the collector sorts by page and counter.
// Reversing the arrival order must therefore leave every page's text unchanged.
TEST(PrimSpatialRenderTest, BlockCollectorRendersLikeTheWholePrimitiveList) {
  for (const Case& c : render_cases()) {
    for (const bool markdown : {false, true}) {
      Pages expected;
      render_each_page(c.stream.primitives(), markdown, keeping_pages(expected));
      std::vector<model::Primitive> arriving = c.stream.primitives();
      EXPECT_EQ(collected(arriving, markdown), expected) << "for case " << c.name;
      std::reverse(arriving.begin(), arriving.end());
      EXPECT_EQ(collected(arriving, markdown), expected) << "reversed, for case " << c.name;
    }
  }

  // The mark is 1, taken after "a". roll_back(1) removes "dropped" and "gone", so page 1 never
  // gets a block and is not visited, and "b" follows "a" on page 0.
  const Stream kept = Stream().text("a", 0).text("dropped", 0).text("gone", 1).text("b", 0);
  BlockCollector collector;
  collector.add(kept.primitives()[0]);
  const std::size_t mark = collector.mark();
  collector.add(kept.primitives()[1]);
  collector.add(kept.primitives()[2]);
  collector.roll_back(mark);
  collector.add(kept.primitives()[3]);
  Pages pages;
  std::move(collector).render_each_page(false, keeping_pages(pages));
  EXPECT_EQ(pages, (Pages{{0, "a\n\nb\n"}}));
}

// Pages without primitives are never walked, so UINT32_MAX pages give the same text as one.
// render_text and render_markdown read page_count from the metadata, and the bold flag shows in
// Markdown as "**b**".
TEST(PrimSpatialRenderTest, HugePageCountCostsNothing) {
  const Stream stream = Stream().text("only", 0);
  EXPECT_EQ(render_impl(stream.primitives(), UINT32_MAX, false), "only\n");
  model::DocumentMetadata metadata;
  metadata.page_count = UINT32_MAX;
  EXPECT_EQ(render_text(stream.primitives(), metadata), "only\n");
  EXPECT_EQ(render_markdown(Stream().styled("b", 0, true, false).primitives(), metadata),
            "**b**\n");
}

// Row 1048575 and column 16383 are the last 0-based cell of an XFD1048576 sheet. The output keeps
// two rows and two columns, so the empty rows and columns between the two cells are not written.
TEST(PrimSpatialRenderTest, SheetCellAtLastRowAndColumnStaysSmall) {
  const Stream stream = Stream()
                            .text("A1", 0, {hk::TableCell{0, 0, 1, 1}})
                            .text("XFD1048576", 0, {hk::TableCell{1048575, 16383, 1, 1}});
  EXPECT_EQ(render_impl(stream.primitives(), 1, true),
            "| A1  |            |\n| --- | ---------- |\n|     | XFD1048576 |\n");
}

}  // namespace
}  // namespace kivo::output::prim_spatial
