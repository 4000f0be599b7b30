/*
 * Tests text collection both directly and through whole decoded documents: TextCollector under
 * each white-space mode, then the block texts, the Link hints given to blocks and to images, and
 * the direction chosen for emitted text. Each test is table-driven: an array of named cases is
 * looped over, and the name is streamed into every failed expectation so that the failing row is
 * identified. The document cases go through the shared test helpers `decode`, `texts` and
 * `block_with` and check only what ends up on the emitted primitives.
 */
#include "formats/html/text_collect.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/html/test_support.hpp"

namespace kivo::formats::html {
namespace {

using model::TextDirection;
using model::ValueOrigin;
using testing::block_with;
using testing::decode;
using testing::texts;

// Chunks are pushed one call at a time, so the cases with several chunks check that the
// collector's state carries across calls. In "collapse across chunks", "a " ends on a collapsed
// space, so the leading space of " b" is dropped and the result is "a b", not "a  b".
TEST(HtmlTextCollect, PushTextUnderEachMode) {
  struct Case {
    const char* name;
    WhitespaceMode mode;
    std::vector<std::string> chunks;
    std::string want;
  };
  const Case cases[] = {
      {"collapse runs", WhitespaceMode::Collapse, {"a \t\n b", "  ", " c"}, "a b c"},
      {"collapse across chunks", WhitespaceMode::Collapse, {"a ", " b"}, "a b"},
      {"collapse no-break space", WhitespaceMode::Collapse, {"a\xC2\xA0\xE3\x80\x80 b"}, "a b"},
      {"preserve verbatim", WhitespaceMode::Preserve, {"  a \n\n b  "}, "  a \n\n b  "},
      {"preserve lines: CR LF and blank lines give one break",
       WhitespaceMode::PreserveLines,
       {"a\r\n\n\nb"},
       "a\nb"},
      {"preserve lines: spaces after a break give one space",
       WhitespaceMode::PreserveLines,
       {"a\n   b"},
       "a\n b"},
  };
  for (const Case& c : cases) {
    // A fresh collector per case, so no last_was_space or last_was_newline from an earlier case
    // changes the result.
    TextCollector collector;
    for (const std::string& chunk : c.chunks)
      collector.push_text(chunk, c.mode);
    EXPECT_EQ(collector.text, c.want) << c.name;
  }
  // The second push_line_break adds nothing because the text already ends in "\n". The space of "
  // y" is kept because the last thing appended was a line break and not a space, which gives "x\n
  // y".
  TextCollector breaks;
  breaks.push_text("x", WhitespaceMode::Collapse);
  breaks.push_line_break();
  breaks.push_line_break();
  breaks.push_text(" y", WhitespaceMode::Collapse);
  EXPECT_EQ(breaks.text, "x\n y");
}

// Each case expects the texts of the blocks the body is decoded into, in order, so the number of
// strings is also the number of blocks emitted.
TEST(HtmlTextCollect, BlockTexts) {
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::string> want;
  };
  // The two hidden-span cases differ only in the space before the span. "a " keeps its own space,
  // which gives "a c", and without it the result is "ac", so a hidden element adds no separator of
  // its own. In "pre inside a list item", "a   b" collapses to "a b", one separator space follows,
  // then the two spaces the pre keeps, giving "a b   c  d".
  const Case cases[] = {
      {"collapse and trim", "<p>\n  one \t two\n</p>", {"one two"}},
      {"two br give one line feed", "<p>a<br><br>b</p>", {"a\nb"}},
      {"trailing br is trimmed", "<p>a<br></p>", {"a"}},
      {"pre keeps leading spaces and breaks", "<pre>  x\n\n  y\n</pre>", {"  x\n\n  y\n"}},
      {"hidden span contributes nothing", "<p>a <span hidden>b</span>c</p>", {"a c"}},
      {"styled-hidden span", "<p>a<span style='display:none'>b</span>c</p>", {"ac"}},
      {"spaces between inline elements survive",
       "<p><b>bold</b> <i>italic</i></p>",
       {"bold italic"}},
      {"script inside a paragraph", "<p>a<script>x</script>b</p>", {"ab"}},
      {"link text belongs to the paragraph", "<p>see <a href='u'>here</a>.</p>", {"see here."}},
      {"nested list left to itself",
       "<ul><li>outer<ul><li>inner</li></ul></li></ul>",
       {"outer", "inner"}},
      {"pre inside a list item keeps its spaces",
       "<ul><li>a   b<pre>  c  d</pre></li></ul>",
       {"a b   c  d"}},
      {"decomposed characters are composed", "<p>Cafe\xCC\x81</p>", {"Caf\xC3\xA9"}},
      {"block children of an item are kept apart",
       "<ul><li><p>first</p><p>second</p></li></ul>",
       {"first second"}},
      {"divs inside a heading are kept apart", "<h2><div>A</div><div>B</div></h2>", {"A B"}},
      {"options of a list box in a paragraph are words of their own",
       "<p>Colour: <select><option>Red</option><option>Green</option></select> now</p>",
       {"Colour: Red Green now"}},
  };
  // The body is decoded without a `body` wrapper here, unlike the link tests below.
  for (const Case& c : cases)
    EXPECT_EQ(texts(decode(c.body)), c.want) << c.name;
}

// (url, anchor text) of every Link hint of a primitive, in order.
using Links = std::vector<std::pair<std::string, std::string>>;
// Hints of any other kind are skipped, because get_if yields null for them.
Links links_of(const model::Primitive& primitive) {
  Links out;
  for (const model::SemanticHint& hint : primitive.hints)
    if (const auto* link = hint.kind.get_if<model::HintKind::Link>())
      out.emplace_back(link->url(), link->anchor_text());
  return out;
}

// Every link with visible words gives the block it lies in a Link hint with its href as written
// and its own words; the block's text stays as it is.
TEST(HtmlTextCollect, LinksOfEveryBlock) {
  // `text` is used to find the block that should carry the links, so it must match that block's
  // whole collected text.
  struct Case {
    const char* name;
    const char* body;
    const char* text;  // the block that holds the links
    Links want;
  };
  // The href keeps its surrounding spaces and only has its entity decoded, while the anchor "the
  // two" takes the words of the nested `b`. In the case without visible words, there is an empty
  // link, a link of only a space, a link without href (its words stay in the text), an image-only
  // link (its hint goes to the image), and a hidden link.
  const Case cases[] = {
      {"two links in a paragraph",
       "<p>See <a href='/a'>one</a> and <a href=' b?x=1&amp;y=2 '>the <b>two</b></a>.</p>",
       "See one and the two.",
       {{"/a", "one"}, {" b?x=1&y=2 ", "the two"}}},
      {"list item", "<ul><li>Go <a href='u'>home</a></li></ul>", "Go home", {{"u", "home"}}},
      {"table cell",
       "<table><tr><td><a href='u'>cell</a> text</td></tr></table>",
       "cell text",
       {{"u", "cell"}}},
      {"header cell",
       "<table><tr><th>By <a href='u'>name</a></th></tr></table>",
       "By name",
       {{"u", "name"}}},
      {"heading", "<h2>About <a href='#x'>x</a></h2>", "About x", {{"#x", "x"}}},
      {"code block keeps its text, the anchor is collapsed",
       "<pre>run <a href='u'>the\n  tool</a></pre>",
       "run the\n  tool",
       {{"u", "the tool"}}},
      {"block quote",
       "<blockquote>As <a href='u'>said</a></blockquote>",
       "As said",
       {{"u", "said"}}},
      {"definition term and detail",
       "<dl><dt><a href='t'>Term</a></dt></dl>",
       "Term",
       {{"t", "Term"}}},
      {"caption",
       "<table><caption>See <a href='u'>source</a></caption><tr><td>c</td></tr></table>",
       "See source",
       {{"u", "source"}}},
      {"label",
       "<label>I agree to the <a href='u'>terms</a></label>",
       "I agree to the terms",
       {{"u", "terms"}}},
      {"links without visible words give none",
       "<p>x <a href='u'></a><a href='v'> </a><a>plain</a><a href='w'><img></a>"
       "<a href='h' hidden>gone</a></p>",
       "x plain",
       {}},
      {"a cell holds the links of its nested list",
       "<table><tr><td>A<ul><li><a href='u'>x</a></li></ul></td></tr></table>",
       "A x",
       {{"u", "x"}}},
      {"an item leaves the links of its nested list to it",
       "<ul><li>top <a href='u'>a</a><ul><li><a href='v'>b</a></li></ul></li></ul>",
       "top a",
       {{"u", "a"}}},
      {"container run",
       "<div>Read <a href='u'>more</a> about it</div>",
       "Read more about it",
       {{"u", "more"}}},
  };
  // The body is wrapped so each case is parsed as body content.
  for (const Case& c : cases) {
    const auto result = decode(std::string("<body>") + c.body + "</body>");
    const model::Primitive* block = block_with(result, c.text);
    ASSERT_NE(block, nullptr) << c.name;
    EXPECT_EQ(links_of(*block), c.want) << c.name;
  }
  // The outer item's text is "top" and carries no link, while the inner item is its own block and
  // gets the hint of `v`.
  const auto nested = decode("<ul><li>top<ul><li><a href='v'>b</a></li></ul></li></ul>");
  EXPECT_EQ(links_of(*block_with(nested, "b")), (Links{{"v", "b"}}));
}

// A link of nothing but images gives its Link hint to its first image with an alternative text,
// wherever the image is emitted; a link with words gives it to its text only.
TEST(HtmlTextCollect, LinksOfImages) {
  // Images are collected in emission order, so an image inside a cell that is emitted after its
  // table still lines up with its expected entry.
  struct Case {
    const char* name;
    const char* body;
    std::vector<Links> want;  // the links of each image, in emission order
  };
  // The "two images" case traces ImageLinks::take. The empty alt is blank and gets nothing, and
  // `given_` stays false. "Wordmark" then takes the hint and sets `given_`, so "Tagline" gets
  // nothing.
  const Case cases[] = {
      {"in a paragraph",
       "<p><a href='/'><img src='logo.png' alt=' Home  page '></a> text</p>",
       {{{"/", "Home page"}}}},
      {"standing alone", "<section><a href='/'><img alt='Logo'></a></section>", {{{"/", "Logo"}}}},
      {"in a container", "<div>x <a href='/'><img alt='Logo'></a> y</div>", {{{"/", "Logo"}}}},
      {"alone in an item", "<ul><li><a href='u'><img alt='Icon'></a></li></ul>", {{{"u", "Icon"}}}},
      {"alone in a cell, emitted after the table",
       "<table><tr><td><a href='u'><img alt='Thumb'></a></td><td>c</td></tr></table>",
       {{{"u", "Thumb"}}}},
      {"two images: the first with an alternative text",
       "<p><a href='/'><img alt=''><img alt='Wordmark'><img alt='Tagline'></a></p>",
       {{}, {{"/", "Wordmark"}}, {}}},
      {"a link with words gives the image nothing",
       "<p><a href='/'><img alt='Logo'> Home</a></p>",
       {{}}},
      {"no alternative text", "<p><a href='/'><img></a></p>", {{}}},
  };
  // Only Image primitives are collected, and one entry is kept per image even when that image has
  // no links.
  for (const Case& c : cases) {
    const auto result = decode(std::string("<body>") + c.body + "</body>");
    std::vector<Links> got;
    for (const model::Primitive& primitive : result.primitives)
      if (primitive.kind.is<model::PrimitiveKind::Image>())
        got.push_back(links_of(primitive));
    EXPECT_EQ(got, c.want) << c.name;
  }
  // The counterpart of "a link with words gives the image nothing": the hint goes to the text
  // block "Home".
  EXPECT_EQ(links_of(*block_with(decode("<p><a href='/'><img alt='Logo'> Home</a></p>"), "Home")),
            (Links{{"/", "Home"}}));
}

// Only dir="auto" gives the Estimated origin. The digits case keeps the inherited Rtl but is still
// Estimated, because the letters were consulted. An explicit dir gives Observed even when the
// letters say otherwise, and a vertical writing mode gives Ttb whatever an outer dir="auto" says.
TEST(HtmlTextCollect, DirectionOfEmittedText) {
  struct Case {
    const char* name;
    const char* body;
    const char* text;
    TextDirection direction;
    ValueOrigin origin;
  };
  const Case cases[] = {
      {"auto, Hebrew", "<p dir=auto>שלום</p>", "שלום", TextDirection::Rtl, ValueOrigin::Estimated},
      {"auto, Latin and Arabic", "<p dir=auto>hello مرحبا</p>", "hello مرحبا", TextDirection::BiDi,
       ValueOrigin::Estimated},
      {"auto, digits keep the inherited direction", "<div dir=rtl><p dir=auto>123</p></div>", "123",
       TextDirection::Rtl, ValueOrigin::Estimated},
      {"auto, Arabic-Indic digits", "<p dir=auto>\xD9\xA1\xD9\xA2</p>", "\xD9\xA1\xD9\xA2",
       TextDirection::Rtl, ValueOrigin::Estimated},
      {"auto, accented Latin", "<p dir=auto>\xC3\xA9t\xC3\xA9</p>", "\xC3\xA9t\xC3\xA9",
       TextDirection::Ltr, ValueOrigin::Estimated},
      {"no auto: RTL letters stay LTR", "<p dir=ltr>שלום</p>", "שלום", TextDirection::Ltr,
       ValueOrigin::Observed},
      {"vertical wins over auto", "<div dir=auto><p style='writing-mode:tb'>שלום</p></div>", "שלום",
       TextDirection::Ttb, ValueOrigin::Observed},
  };
  for (const Case& c : cases) {
    const auto result = decode(c.body);
    const model::Primitive* block = block_with(result, c.text);
    ASSERT_NE(block, nullptr) << c.name;
    // text() is dereferenced directly, so each expected block must be a text primitive.
    EXPECT_EQ(block->text()->direction, c.direction) << c.name;
    EXPECT_EQ(block->text()->direction_origin, c.origin) << c.name;
  }
}

}  // namespace
}  // namespace kivo::formats::html
