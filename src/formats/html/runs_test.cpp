#include "formats/html/runs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/html/test_support.hpp"

namespace kivo::formats::html {
namespace {

using testing::decode;

// Text blocks as their text, images as "img:" and their alternative text, in emission order.
std::vector<std::string> flow(const model::DecodeResult& result) {
  std::vector<std::string> out;
  for (const model::Primitive& primitive : result.primitives) {
    if (const auto* text = primitive.text())
      out.push_back(text->content);
    else if (const auto* image = primitive.kind.get_if<model::PrimitiveKind::Image>())
      out.push_back("img:" + image->alt_text.value_or(""));
  }
  return out;
}

// A container's text keeps its place around the children emitted on their own, and an inline
// link stays in its sentence.
TEST(HtmlRuns, ContainerTextInPageOrder) {
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"text after a paragraph",
       "<div>before <p>para</p> after</div>",
       {"before", "para", "after"}},
      {"inline link", "<div>Read <a href='u'>more</a> about it</div>", {"Read more about it"}},
      {"links and inline elements",
       "<div><b>Bold</b> <a href='a'>one</a>, <em>then</em> <a href='b'>two</a>.</div>",
       {"Bold one, then two."}},
      {"list, image and heading between runs",
       "<div>one<ul><li>item</li></ul>two<img alt='i'>three<h2>H</h2>four</div>",
       {"one", "item", "two", "img:i", "three", "H", "four"}},
      {"block inside an inline element",
       "<div><span>lead <em>in</em><div>inner</div>tail</span> end</div>",
       {"lead in", "inner", "tail end"}},
      {"link holding blocks is a block of its own",
       "<div>a<a href='u'><h3>Card</h3><p>text</p></a>b</div>",
       {"a", "Card text", "b"}},
      {"text directly in the body", "before<p>para</p>after", {"before", "para", "after"}},
      {"line break and hidden inline text",
       "<div>x<br>y <span hidden>h</span>z<p>p</p></div>",
       {"x\ny z", "p"}},
      {"blank runs give no block", "<div>\n  <p>a</p>\n  <p>b</p>\n</div>", {"a", "b"}},
      {"form controls split the run",
       "<div>Name <input value='v'> and <button>Go</button> now</div>",
       {"Name", "v", "and", "Go", "now"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(flow(decode(std::string("<body>") + c.body + "</body>")), c.want) << c.name;
}

// The inline elements between a container and a nested block count towards the depth limit.
TEST(HtmlRuns, InlineLevelsCountTowardsTheDepthLimit) {
  const auto nested = [](int spans) {
    std::string html = "<body><div>top ";
    for (int i = 0; i < spans; ++i)
      html += "<span>";
    html += "deep<p>block</p>";
    for (int i = 0; i < spans; ++i)
      html += "</span>";
    return html + "</div></body>";
  };
  // html 0, body 1, div 2: a p under n spans stands at level n + 3.
  EXPECT_EQ(flow(decode(nested(124))), (std::vector<std::string>{"top deep", "block"}));
  const auto cut = decode(nested(125));
  EXPECT_EQ(flow(cut), (std::vector<std::string>{"top deep"}));
  ASSERT_FALSE(cut.warnings.empty());
  EXPECT_EQ(cut.warnings.back().kind, model::WarningKind::TruncatedContent);
}

}  // namespace
}  // namespace kivo::formats::html
