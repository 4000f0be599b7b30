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

// Text set straight into a section, an article, a form or a list (bare, or in inline elements)
// is kept in document order as blocks of its own between the children emitted on their own.
TEST(HtmlRuns, TextStraightInsideContainers) {
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"article date between heading and body",
       "<article><h2>Title</h2><time>May 5, 2020</time><p>Body</p></article>",
       {"", "Title", "May 5, 2020", "Body", ""}},
      {"article byline in a span",
       "<article><span class=date>Jan 1</span> <a href='/a'>Story</a></article>",
       {"", "Jan 1 Story", ""}},
      {"section bare text",
       "<section>Lead<p>para</p>tail</section>",
       {"", "Lead", "para", "tail", ""}},
      {"section bold and italic",
       "<section><b>Bold</b> and <i>it</i></section>",
       {"", "Bold and it", ""}},
      {"bare text ending a form stays in it",
       "<div>A<form>Notice</form>B</div>",
       {"A", "Notice", "B"}},
      {"form notice around a button",
       "<form>We use cookies.<button>OK</button><span>Learn more</span></form>",
       {"We use cookies.", "OK", "Learn more"}},
      {"list text outside items",
       "<ul>Intro<li>one</li><span>between</span><li>two</li></ul>",
       {"Intro", "one", "between", "two"}},
      {"ordered list text", "<ol><li>one</li>after</ol>", {"one", "after"}},
      {"legend apart from the next word",
       "<div><fieldset><legend>Leg</legend>Alpha</fieldset></div>",
       {"Leg Alpha"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(flow(decode(std::string("<body>") + c.body + "</body>")), c.want) << c.name;
  // A form's text is reported as guessed, as a div's is; a section's and a list's are not.
  const auto form = decode("<form>Notice</form><section>Dated</section><ul>Loose</ul>");
  ASSERT_EQ(form.warnings.size(), 1u);
  EXPECT_EQ(form.warnings[0].kind, model::WarningKind::HeuristicInference);
  EXPECT_NE(form.warnings[0].message.find("HTML <form> was emitted as a paragraph"),
            std::string::npos);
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
