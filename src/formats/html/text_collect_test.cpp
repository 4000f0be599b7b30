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
    TextCollector collector;
    for (const std::string& chunk : c.chunks)
      collector.push_text(chunk, c.mode);
    EXPECT_EQ(collector.text, c.want) << c.name;
  }
  TextCollector breaks;
  breaks.push_text("x", WhitespaceMode::Collapse);
  breaks.push_line_break();
  breaks.push_line_break();
  breaks.push_text(" y", WhitespaceMode::Collapse);
  EXPECT_EQ(breaks.text, "x\n y");
}

TEST(HtmlTextCollect, BlockTexts) {
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::string> want;
  };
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
  };
  for (const Case& c : cases)
    EXPECT_EQ(texts(decode(c.body)), c.want) << c.name;
}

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
    EXPECT_EQ(block->text()->direction, c.direction) << c.name;
    EXPECT_EQ(block->text()->direction_origin, c.origin) << c.name;
  }
}

}  // namespace
}  // namespace kivo::formats::html
