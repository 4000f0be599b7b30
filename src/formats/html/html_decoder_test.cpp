/*
 * Tests the HTML decoder end to end through the test_support helpers. Each test builds a small
 * page, decodes it and compares texts, warnings, images or metadata with fixed expectations.
 * Table-driven tests loop over a Case array and tag each failure with the case's name. The cases
 * cover UTF-8 rejection, title lookup, hidden elements, depth limits, very deep nesting, image
 * extraction, the order of nested content and determinism.
 */
#include "formats/html/html_decoder.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/html/test_support.hpp"

namespace kivo::formats::html {
namespace {

using testing::block_with;
using testing::decode;
using testing::texts;
using testing::to_bytes;
using testing::warning_texts;

// Both operations go through the same UTF-8 check, so each case expects one message from both.
TEST(HtmlDecoder, InvalidUtf8FailsBothOperationsWithTheFirstBadSequence) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string detail;
  };
  // The cases trace the length rule. "\xF0\x90\x80\x41" has three valid lead bytes broken by 0x41,
  // so 3 bytes at index 0. In "x\xE0\x80\x80", 0x80 cannot follow E0, so only 1 byte at index 1.
  // "<p>\xE2\x82" stops mid-sequence and is reported as incomplete.
  const Case cases[] = {
      {"lone 0xFF", std::string("<p>\xFF</p>"), "invalid utf-8 sequence of 1 bytes from index 3"},
      {"stray continuation", std::string("ab\x80"),
       "invalid utf-8 sequence of 1 bytes from index 2"},
      {"overlong E0 80", std::string("x\xE0\x80\x80"),
       "invalid utf-8 sequence of 1 bytes from index 1"},
      {"surrogate ED A0 80", std::string("\xED\xA0\x80"),
       "invalid utf-8 sequence of 1 bytes from index 0"},
      {"four-byte form broken at its last byte", std::string("\xF0\x90\x80\x41"),
       "invalid utf-8 sequence of 3 bytes from index 0"},
      {"two-byte form broken", std::string("\xC3\x41"),
       "invalid utf-8 sequence of 1 bytes from index 0"},
      {"C0 lead", std::string("\xC0\xAF"), "invalid utf-8 sequence of 1 bytes from index 0"},
      {"beyond U+10FFFF", std::string("\xF4\x90\x80\x80"),
       "invalid utf-8 sequence of 1 bytes from index 0"},
      {"truncated at the end", std::string("<p>\xE2\x82"),
       "incomplete utf-8 byte sequence from index 3"},
  };
  const HtmlDecoder decoder;
  for (const Case& c : cases) {
    // message() puts the error kind, "Unsupported format: ", before the decoder's own text.
    const std::string want = "Unsupported format: Invalid UTF-8 in HTML: " + c.detail;
    const auto bytes = to_bytes(c.bytes);
    const auto metadata = decoder.metadata(bytes);
    ASSERT_FALSE(metadata.ok()) << c.name;
    EXPECT_EQ(metadata.error().message(), want) << c.name;
    const auto decoded = decoder.decode(bytes);
    ASSERT_FALSE(decoded.ok()) << c.name;
    EXPECT_EQ(decoded.error().message(), want) << c.name;
  }
}

TEST(HtmlDecoder, MetadataIsOneSyntheticPage) {
  const std::string html = "<title>T</title><p>x</p>";
  const auto metadata = HtmlDecoder{}.metadata(to_bytes(html));
  ASSERT_TRUE(metadata.ok());
  EXPECT_EQ(metadata->format, model::DocumentFormat::Html);
  EXPECT_EQ(metadata->page_count, 1u);
  EXPECT_EQ(metadata->file_size, html.size());
  EXPECT_TRUE(metadata->page_dimensions.empty());
  EXPECT_EQ(metadata->pagination.origin, model::ValueOrigin::Synthetic);
  EXPECT_EQ(metadata->pagination.basis, model::PaginationBasis::SingleLogicalPage);
  EXPECT_EQ(metadata->title, "T");
  // decode and metadata call metadata_of on the same bounded parse, so their results must be
  // equal.
  EXPECT_EQ(decode(html).metadata, *metadata);
}

// Empty input is valid UTF-8 and still yields one page with no title.
TEST(HtmlDecoder, EmptyDocumentDecodesToNothing) {
  const auto result = decode("");
  EXPECT_TRUE(result.primitives.empty());
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_TRUE(result.images.empty());
  EXPECT_EQ(result.metadata.page_count, 1u);
  EXPECT_FALSE(result.metadata.title.has_value());
}

TEST(HtmlDecoder, Title) {
  struct Case {
    const char* name;
    const char* html;
    std::optional<std::string> title;
  };
  // The title search covers the whole tree, so a title in the body or in svg is found. It stops at
  // the first match, entities arrive decoded from the parser, and the text is trimmed but never
  // normalised.
  const Case cases[] = {
      {"no title element", "<p>x</p>", std::nullopt},
      {"white space only", "<title> \n\t </title>", std::nullopt},
      {"padded, inner spacing kept", "<title>\n  A  \t B \n</title>", "A  \t B"},
      {"first of two", "<title>One</title><title>Two</title>", "One"},
      {"in the body", "<body><p>x</p><title>Late</title></body>", "Late"},
      {"in svg", "<body><svg><title>Drawn</title></svg></body>", "Drawn"},
      {"entities decoded", "<title>A &amp; B</title>", "A & B"},
      {"not normalised", "<title>e\xCC\x81</title>", "e\xCC\x81"},
  };
  for (const Case& c : cases) {
    const auto metadata = HtmlDecoder{}.metadata(to_bytes(c.html));
    ASSERT_TRUE(metadata.ok()) << c.name;
    EXPECT_EQ(metadata->title, c.title) << c.name;
  }
}

TEST(HtmlDecoder, NonContentElementsAreNeverEmitted) {
  const char* const hidden_kinds[] = {
      "<script>HIDDEN</script>",        "<style>HIDDEN</style>",
      "<noscript>HIDDEN</noscript>",    "<template><p>HIDDEN</p></template>",
      "<svg><text>HIDDEN</text></svg>", "<iframe>HIDDEN</iframe>",
      "<object>HIDDEN</object>",        "<div hidden>HIDDEN</div>",
  };
  for (const char* markup : hidden_kinds) {
    // Each hidden kind sits between two shown blocks, and a head style is always present too, so
    // any leaked text would appear as an extra entry.
    const auto result = decode(std::string("<head><title>t</title><style>HIDDEN</style></head>"
                                           "<body><p>shown</p>") +
                               markup + "<div>also shown</div></body>");
    EXPECT_EQ(texts(result), (std::vector<std::string>{"shown", "also shown"})) << markup;
  }
}

TEST(HtmlDecoder, DepthLimitDropsDeepSubtreesWithOneWarning) {
  // html is level 0 and body level 1, so a p inside n divs stands at level n + 2.
  const auto nested_p = [](int divs, const std::string& text) {
    std::string html;
    for (int i = 0; i < divs; ++i)
      html += "<div>";
    html += "<p>" + text + "</p>";
    for (int i = 0; i < divs; ++i)
      html += "</div>";
    return html;
  };
  // 125 divs put the p at level 127, the deepest level kept, and no warning is raised.
  const auto kept = decode("<body>" + nested_p(125, "level 127") + "</body>");
  EXPECT_EQ(texts(kept), std::vector<std::string>{"level 127"});
  EXPECT_TRUE(kept.warnings.empty());

  // 126 and 130 divs both go past the limit. Both subtrees vanish while their siblings stay, and
  // only one warning is reported.
  const auto cut = decode("<body><p>top</p>" + nested_p(126, "deep one") +
                          nested_p(130, "deep two") + "<p>after</p></body>");
  EXPECT_EQ(texts(cut), (std::vector<std::string>{"top", "after"}));
  EXPECT_EQ(warning_texts(cut),
            std::vector<std::string>{"[p0] TruncatedContent: HTML DOM depth exceeded 128 levels; "
                                     "deeper content was truncated"});
}

// A hundred thousand nested elements: the parse, the text collection of the enclosing block and
// the release of the tree must all run without deep recursion. (Nested block elements such as
// divs or list items are not used: the parser's scope checks make them quadratic in depth.)
TEST(HtmlDecoder, HundredThousandNestedElementsDoNotExhaustTheStack) {
  constexpr int kLevels = 100'000;
  struct Case {
    const char* name;
    std::string before;
    std::string open;
    std::string close;
    std::string after;
    std::vector<std::string> texts;
  };
  // Spans are inline, so all the text joins into one paragraph block. Each table sits in a cell,
  // so the core ends up as its own block between start and end.
  const Case cases[] = {
      {"spans in a paragraph", "<p>start ", "<span>", "</span>", " end</p>", {"start core end"}},
      {"tables in cells",
       "<!doctype html><p>start</p>",
       "<table><tr><td>",
       "</td></tr></table>",
       "<p>end</p>",
       {"start", "core", "end"}},
  };
  for (const Case& c : cases) {
    std::string html = c.before;
    // Reserving up front avoids repeated reallocation while appending about a hundred thousand
    // tags; the 64 extra bytes leave room for the rest of the page.
    html.reserve(kLevels * (c.open.size() + c.close.size()) + 64);
    for (int i = 0; i < kLevels; ++i)
      html += c.open;
    html += "core";
    for (int i = 0; i < kLevels; ++i)
      html += c.close;
    html += c.after;
    const auto result = decode(html);
    EXPECT_EQ(texts(result), c.texts) << c.name;
    // metadata parses and walks the tree for the title, so it too has to cope with the depth.
    EXPECT_TRUE(HtmlDecoder{}.metadata(to_bytes(html)).ok()) << c.name;
  }
}

TEST(HtmlDecoder, ImagesAreTheImagePrimitives) {
  const auto result = decode(
      "<body><div><img src='a.png' alt='first'></div><p>text <img alt='inline'></p>"
      "<section><img></section></body>");
  std::vector<const model::Primitive*> images;
  for (const auto& primitive : result.primitives)
    if (primitive.kind.is<model::PrimitiveKind::Image>())
      images.push_back(&primitive);
  ASSERT_EQ(images.size(), 3u);
  ASSERT_EQ(result.images.size(), 3u);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto& payload = *images[i]->kind.get_if<model::PrimitiveKind::Image>();
    EXPECT_EQ(result.images[i].alt_text, payload.alt_text);
    EXPECT_EQ(result.images[i].bbox, images[i]->bbox);
    // Image sources are never read, so data stays empty and the format Unknown even for an image
    // with a src.
    EXPECT_TRUE(result.images[i].data.empty());
    EXPECT_EQ(result.images[i].format, model::ImageFormat::Unknown);
    EXPECT_EQ(result.images[i].page, 0u);
  }
  EXPECT_EQ(result.images[0].alt_text, "first");
  // An image inside a paragraph follows the paragraph's block instead of vanishing with it.
  EXPECT_EQ(result.images[1].alt_text, "inline");
  // The inline image is placed 0.02 below the top of the paragraph block holding "text".
  EXPECT_EQ(result.images[1].bbox.y, block_with(result, "text")->bbox.y + 0.02f);
  EXPECT_FALSE(result.images[2].alt_text.has_value());
}

// Lists, tables and description lists nested in a block are left out of its text and walked
// after it, so that nothing nested in a block is lost.
TEST(HtmlDecoder, ContentNestedInBlocksFollowsTheirText) {
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"description list inside a detail",
       "<dl><dt>T</dt><dd><dl><dt>sub</dt><dd>d</dd></dl></dd></dl>",
       {"T", "sub", "d"}},
      {"description list inside an item",
       "<ol><li>Step <dl><dd>Note</dd></dl></li></ol>",
       {"Step", "Note"}},
      {"list wrapped in divs inside an item",
       "<ul><li><span>Do</span><div><div><ul><li>inner</li></ul></div></div></li></ul>",
       {"Do", "inner"}},
      {"list inside a quote", "<blockquote>Q<ul><li>i</li></ul></blockquote>", {"Q", "i"}},
      {"table inside a heading", "<h2>H<table><tr><td>c</td></tr></table></h2>", {"H", "c"}},
  };
  // Each body is wrapped in body tags; the expected order puts the nested part after the text of
  // the block that holds it.
  for (const Case& c : cases)
    EXPECT_EQ(texts(decode(std::string("<body>") + c.body + "</body>")), c.texts) << c.name;
}

TEST(HtmlDecoder, TextDirectlyInContainers) {
  // Sections, articles and forms keep their own text; a closed details element and a
  // description list do not show theirs.
  const auto result = decode(
      "<body><section>in section<p>p1</p></section><article>in article</article>"
      "<details>in details<summary>sum</summary></details><dl>in dl<dt>term</dt></dl>"
      "<form>in form<label>lab</label></form><div>in div<p>p2</p></div></body>");
  // The expected list includes the empty texts too, so their positions are checked as well; "in
  // details" and "in dl" must not appear.
  EXPECT_EQ(texts(result),
            (std::vector<std::string>{"", "in section", "p1", "", "", "in article", "", "sum",
                                      "term", "in form", "lab", "in div", "p2"}));
}

TEST(HtmlDecoder, TwoDecodesOfTheSameBytesAreEqual) {
  // The page mixes an inline style, dir=auto on right-to-left text and a list, so more than plain
  // paragraphs go into the comparison.
  const std::string html =
      "<div style='display:flex'>a</div><p dir=auto>שלום</p><ul><li>x</li></ul>";
  const auto first = decode(html);
  EXPECT_FALSE(first.primitives.empty());
  // The whole DecodeResult is compared: primitives, warnings, metadata and images.
  EXPECT_EQ(first, decode(html));
}

}  // namespace
}  // namespace kivo::formats::html
