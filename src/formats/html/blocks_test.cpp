/*
 * Checks the HTML block emitters end to end: each case wraps markup in a body, decodes it through
 * the test_support helpers and inspects the primitives that come out. One table pins each
 * element's box, font and hints. One trace pins how y and emission order advance and which blocks
 * take no step. One table pins which containers split their text into blocks and when the fallback
 * warning appears.
 */
#include "formats/html/blocks.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/html/test_support.hpp"

namespace kivo::formats::html {
namespace {

using model::HintKind;
using model::SemanticHint;
using testing::block_with;
using testing::decode;
using testing::texts;
using testing::warning_texts;

TEST(HtmlBlocks, StylesAndHintsPerElement) {
  struct Case {
    const char* body;
    const char* text;
    model::BoundingBox box;  // y of a first block is 0
    float font_size;
    bool bold;
    bool italic;
    const char* font;
    std::vector<SemanticHint> hints;
  };
  const auto hint = [](HintKind kind) { return SemanticHint::from_format(std::move(kind)); };
  // Rows to note: level 6 falls back to the 11 pt body size. A blockquote is inset 0.05 on each
  // side (0.05 + 0.9 = 1). A dd is inset 0.03 on the left only, an aside on both sides. An href is
  // kept untrimmed, an empty href still gives a Link hint, and an anchor without href gives no
  // hints. aria-level 9 caps to 6 with h6's size, and aria-level 0 becomes 1 with h1's size.
  const Case cases[] = {
      {"<h1>t</h1>", "t", {0, 0, 1, 0.02f}, 24, true, false, "", {hint(HintKind::Heading{1})}},
      {"<h3>t</h3>", "t", {0, 0, 1, 0.02f}, 16, true, false, "", {hint(HintKind::Heading{3})}},
      {"<h6>t</h6>", "t", {0, 0, 1, 0.02f}, 11, true, false, "", {hint(HintKind::Heading{6})}},
      {"<p>t</p>", "t", {0, 0, 1, 0.02f}, 11, false, false, "", {hint(HintKind::Paragraph{})}},
      {"<details><summary>t</summary></details>",
       "t",
       {0, 0, 1, 0.02f},
       11,
       true,
       false,
       "",
       {hint(HintKind::Paragraph{})}},
      {"<blockquote>t</blockquote>",
       "t",
       {0.05f, 0, 0.9f, 0.02f},
       11,
       false,
       true,
       "",
       {hint(HintKind::BlockQuote{})}},
      {"<pre>t</pre>",
       "t",
       {0, 0, 1, 0.02f},
       10,
       false,
       false,
       "monospace",
       {hint(HintKind::CodeBlock{})}},
      {"<dl><dt>t</dt></dl>",
       "t",
       {0, 0, 1, 0.02f},
       11,
       true,
       false,
       "",
       {hint(HintKind::ListItem{0, false, std::nullopt})}},
      {"<dl><dd>t</dd></dl>",
       "t",
       {0.03f, 0, 0.97f, 0.02f},
       11,
       false,
       false,
       "",
       {hint(HintKind::ListItem{1, false, std::nullopt})}},
      // A link that is not part of a container's text (a details element's children are walked
      // one by one) is a block of its own.
      {"<details><a href=' x.html '>t</a></details>",
       "t",
       {0, 0, 1, 0.02f},
       11,
       false,
       false,
       "",
       {hint(HintKind::Link{" x.html "})}},
      {"<details><a href=''>t</a></details>",
       "t",
       {0, 0, 1, 0.02f},
       11,
       false,
       false,
       "",
       {hint(HintKind::Link{""})}},
      {"<details><a name='n'>t</a></details>", "t", {0, 0, 1, 0.02f}, 11, false, false, "", {}},
      {"<div role='heading' aria-level='9'>t</div>",
       "t",
       {0, 0, 1, 0.02f},
       11,
       true,
       false,
       "",
       {hint(HintKind::Heading{6})}},
      {"<div role='heading' aria-level='0'>t</div>",
       "t",
       {0, 0, 1, 0.02f},
       24,
       true,
       false,
       "",
       {hint(HintKind::Heading{1})}},
      {"<aside>t</aside>",
       "t",
       {0.03f, 0, 0.94f, 0.02f},
       11,
       false,
       false,
       "",
       {hint(HintKind::Sidebar{})}},
      {"<div role='code'>t</div>",
       "t",
       {0, 0, 1, 0.02f},
       10,
       false,
       false,
       "monospace",
       {hint(HintKind::CodeBlock{})}},
  };
  for (const Case& c : cases) {
    const auto result = decode(std::string("<body>") + c.body + "</body>");
    const model::Primitive* block = block_with(result, c.text);
    // ASSERT returns from the whole test, so a missing block ends every remaining case before
    // *block->text() could dereference null.
    ASSERT_NE(block, nullptr) << c.body;
    const auto& text = *block->text();
    EXPECT_EQ(block->bbox, c.box) << c.body;
    EXPECT_EQ(text.font_size, c.font_size) << c.body;
    EXPECT_EQ(text.bold, c.bold) << c.body;
    EXPECT_EQ(text.italic, c.italic) << c.body;
    EXPECT_EQ(text.font_name, c.font) << c.body;
    EXPECT_EQ(block->hints, c.hints) << c.body;
    // Every block, whatever the element, sits on page 0 with synthetic geometry in the DOM-flow
    // space rather than measured layout.
    EXPECT_EQ(block->page, 0u) << c.body;
    EXPECT_EQ(block->geometry.origin, model::ValueOrigin::Synthetic) << c.body;
    EXPECT_EQ(block->geometry.space, model::GeometrySpace::DomFlow) << c.body;
  }
}

TEST(HtmlBlocks, FlowSteps) {
  // Three paragraphs yield no block: one empty, one of white space only, and one whose only text
  // is in a hidden span. None of them takes a step or an emission number.
  const auto result = decode(
      "<p>one</p><p>two</p><p></p><p>  </p><p><span hidden>x</span></p><p>three</p><hr>"
      "<p>four</p><section aria-label='S'></section><p>five</p>");
  std::vector<std::pair<std::string, float>> rows;
  std::vector<std::uint64_t> orders;
  for (const auto& primitive : result.primitives) {
    rows.emplace_back(primitive.text()->content, primitive.bbox.y);
    orders.push_back(primitive.emission_order);
  }
  // Expected ys are built by adding step one block at a time and compared exactly: one 0, two
  // 0.02, three 0.04, then the hr's empty step, four 0.08, the section start 0.10, then its end
  // and five both at 0.12, because the end marker does not advance y.
  const float step = 0.02f;
  const float y3 = step + step;
  const float y4 = y3 + step + step;  // the hr leaves one empty step
  const float y_section = y4 + step;
  const float y5 = y_section + step;
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, float>>{{"one", 0.0f},
                                                              {"two", step},
                                                              {"three", y3},
                                                              {"four", y4},
                                                              {"", y_section},
                                                              {"", y5},
                                                              {"five", y5}}));
  // Emission order counts only emitted primitives, so the skipped paragraphs and the hr leave no
  // gaps.
  EXPECT_EQ(orders, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6}));
  // Index 4 is the zero-height start marker carrying the aria-label; index 5 is the end marker.
  const auto& start = result.primitives[4];
  EXPECT_EQ(start.bbox.height, 0.0f);
  EXPECT_EQ(start.hints,
            std::vector<SemanticHint>{SemanticHint::from_format(HintKind::SectionStart{"S"})});
  EXPECT_EQ(result.primitives[5].hints,
            std::vector<SemanticHint>{SemanticHint::from_format(HintKind::SectionEnd{})});
}

TEST(HtmlBlocks, GenericContainerFallback) {
  const std::string div_report =
      "[p0] HeuristicInference: HTML <div> was emitted as a paragraph via generic container "
      "fallback; text semantics were inferred from container content rather than native "
      "semantic markup";
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::string> texts;
    std::vector<std::string> warnings;
  };
  // Two divs give paragraph fallback text, yet one warning is expected, since the report is made
  // once per tag and label. Inline text before a block child forms its own block, with the bold
  // run merged into it. A note span splits its div's text into three blocks. A role of two words
  // matches no role, so that span's text stays in the body's and nothing is reported.
  const Case cases[] = {
      {"div text before a paragraph, twice",
       "<div>line <b>one</b><p>para</p></div><div>line two</div>",
       {"line one", "para", "line two"},
       {div_report}},
      {"div with only block children", "<div><p>a</p><ul><li>b</li></ul></div>", {"a", "b"}, {}},
      {"text role is not reported", "<div role='paragraph'>said</div>", {"said"}, {}},
      {"aside, html and body are not reported",
       "<aside>side</aside>body text",
       {"side", "body text"},
       {}},
      {"a note span is a block of its own",
       "<div>a <span role='note'>n</span> b</div>",
       {"a", "n", "b"},
       {div_report}},
      {"nav report names nav",
       "<nav>menu</nav>",
       {"menu"},
       {"[p0] HeuristicInference: HTML <nav> was emitted as a paragraph via generic container "
        "fallback; text semantics were inferred from container content rather than native "
        "semantic markup"}},
      {"two roles are not recognised: the span's text is the body's only",
       "<span role='note paragraph'>x</span>",
       {"x"},
       {}},
  };
  for (const Case& c : cases) {
    const auto result = decode(std::string("<body>") + c.body + "</body>");
    EXPECT_EQ(texts(result), c.texts) << c.name;
    EXPECT_EQ(warning_texts(result), c.warnings) << c.name;
  }
}

}  // namespace
}  // namespace kivo::formats::html
