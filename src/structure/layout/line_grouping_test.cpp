#include "structure/layout/line_grouping.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::layout {
namespace {

using testing::box;

TextSpan span(std::string text, model::BoundingBox bbox, bool bold = false,
              float font_size = 10.0f) {
  static std::size_t next_index = 0;
  TextSpan out;
  out.text = std::move(text);
  out.primitive_index = next_index++;
  out.bbox = bbox;
  out.font_size = font_size;
  out.bold = bold;
  return out;
}

std::vector<std::string> line_texts(const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const TextLine& line : lines)
    out.push_back(line.text());
  return out;
}

TEST(LineGrouping, GroupsSpansIntoLines) {
  struct Case {
    const char* name;
    std::vector<TextSpan> spans;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"gap 0.02 is not above 5 heights",
       {span("a", box(0.1f, 0.1f, 0.1f, 0.012f)), span("b", box(0.22f, 0.1f, 0.1f, 0.012f))},
       {"a b"}},
      {"gap 0.07 is above 5 heights",
       {span("a", box(0.1f, 0.1f, 0.1f, 0.012f)), span("b", box(0.27f, 0.1f, 0.1f, 0.012f))},
       {"a", "b"}},
      {"zero height stands alone",
       {span("z", box(0.1f, 0.1f, 0.1f, 0.0f)), span("a", box(0.3f, 0.1f, 0.1f, 0.02f)),
        span("b", box(0.5f, 0.1f, 0.1f, 0.02f))},
       {"z", "a b"}},
      {"a zero-height span never joins",
       {span("a", box(0.1f, 0.1f, 0.1f, 0.02f)), span("z", box(0.3f, 0.1f, 0.1f, 0.0f))},
       {"a", "z"}},
      // Heights 0.25 and 0.5 (exact in binary): overlap 0.125 is exactly half of the smaller one.
      {"exactly half overlap joins",
       {span("a", box(0.1f, 0.25f, 0.1f, 0.25f)), span("b", box(0.25f, 0.375f, 0.1f, 0.5f))},
       {"a b"}},
      {"below half overlap splits",
       {span("a", box(0.1f, 0.25f, 0.1f, 0.25f)), span("b", box(0.25f, 0.376f, 0.1f, 0.5f))},
       {"a", "b"}},
      {"sweep in (y, x) order, spans sorted by x",
       {span("c", box(0.1f, 0.3f, 0.1f, 0.02f)), span("b", box(0.25f, 0.1f, 0.1f, 0.02f)),
        span("a", box(0.1f, 0.1f, 0.1f, 0.02f))},
       {"a b", "c"}},
      {"no spans", {}, {}},
      // Lines 0.0142 apart, words 0.0143 high; a maths symbol 0.0205 high whose box reaches 0.0062
      // below its line overlaps the next line by more than half a word: it sits on its own line
      // without widening it, so the lines stay apart.
      {"a tall symbol does not pull in the next line",
       {span("take", box(0.51f, 0.7188f, 0.03f, 0.0143f)),
        span("n", box(0.55f, 0.7209f, 0.01f, 0.0118f)),
        span("\u2208", box(0.57f, 0.7206f, 0.01f, 0.0205f)),
        span("N", box(0.59f, 0.7189f, 0.01f, 0.0159f)),
        span("bers", box(0.51f, 0.733f, 0.03f, 0.0143f)),
        span("as", box(0.55f, 0.733f, 0.02f, 0.0143f)),
        span("input", box(0.58f, 0.733f, 0.04f, 0.0143f))},
       {"take n \u2208 N", "bers as input"}},
      // The same symbol opening a line (its top the highest): the band becomes that of the first
      // ordinary span to join.
      {"a line opened by a tall symbol takes its words' band",
       {span("\u2211", box(0.51f, 0.7180f, 0.01f, 0.0205f)),
        span("take", box(0.53f, 0.7188f, 0.03f, 0.0143f)),
        span("bers", box(0.51f, 0.733f, 0.03f, 0.0143f)),
        span("as", box(0.55f, 0.733f, 0.02f, 0.0143f))},
       {"\u2211 take", "bers as"}},
      // Words 0.0163 high on lines 0.0138 apart. A lowered index set smaller ("m\u22121" in 6.8 pt
      // under 9.7 pt words) hangs 0.006 below its line, and a letter of a maths alphabet in the
      // words' size has a box 0.02 high reaching 0.0078 below it: widened by either, the band took in
      // the next line's words.
      {"a lowered index does not pull in the next line",
       {span("on", box(0.31f, 0.4429f, 0.02f, 0.0163f), false, 9.7f),
        span("x", box(0.34f, 0.4472f, 0.02f, 0.0124f), false, 9.7f),
        span("m\u22121", box(0.36f, 0.4513f, 0.02f, 0.014f), false, 6.8f),
        span("The", box(0.11f, 0.4567f, 0.03f, 0.0163f), false, 9.7f),
        span("rest", box(0.15f, 0.4567f, 0.05f, 0.0163f), false, 9.7f)},
       {"on x m\u22121", "The rest"}},
      {"a maths letter of the words' size does not pull in the next line",
       {span("the", box(0.54f, 0.6717f, 0.02f, 0.0163f), false, 9.7f),
        span("has", box(0.63f, 0.6717f, 0.02f, 0.0163f), false, 9.7f),
        span("O", box(0.66f, 0.6758f, 0.01f, 0.02f), false, 9.7f),
        span("(n", box(0.68f, 0.6717f, 0.02f, 0.0163f), false, 9.7f),
        span("not", box(0.54f, 0.6855f, 0.02f, 0.0163f), false, 9.7f),
        span("be", box(0.57f, 0.6855f, 0.02f, 0.0163f), false, 9.7f)},
       {"the has O (n", "not be"}},
      // Boxes of another font's proportions used for many of the words in one size (a form set in
      // two fonts) are no maths letters: they widen the band as any word does, and the row they
      // share with a word of the other font stays one.
      {"a font used for words widens the band",
       {span("to", box(0.86f, 0.0753f, 0.05f, 0.0131f)),
        span("R", box(0.56f, 0.081f, 0.01f, 0.0154f)),
        span("16", box(0.58f, 0.081f, 0.04f, 0.0154f)),
        span("(Articles", box(0.27f, 0.082f, 0.28f, 0.0132f)),
        span("II", box(0.62f, 0.082f, 0.1f, 0.0132f))},
       {"(Articles R 16 II to"}},
      {"words of one size are never tall",
       {span("a", box(0.1f, 0.1f, 0.1f, 0.05f)), span("b", box(0.25f, 0.12f, 0.1f, 0.05f)),
        span("c", box(0.4f, 0.14f, 0.1f, 0.05f))},
       {"a b c"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(line_texts(group_spans_into_lines(c.spans, LayoutSettings{})), c.want) << c.name;
}

TEST(LineGrouping, NanAndNegativeZeroCoordinates) {
  const float nan = std::nanf("");
  const std::vector<TextSpan> spans = {
      span("nan", box(0.1f, nan, 0.1f, 0.02f)),
      span("pos", box(0.25f, 0.0f, 0.1f, 0.02f)),
      span("neg", box(0.1f, -0.0f, 0.1f, 0.02f)),
      span("next", box(0.1f, 0.5f, 0.1f, 0.02f)),
  };
  const std::vector<TextLine> lines = group_spans_into_lines(spans, LayoutSettings{});
  // -0 sorts before +0; the NaN-y span sorts last and, comparing false everywhere, joins the last line.
  EXPECT_EQ(line_texts(lines), (std::vector<std::string>{"neg pos", "next nan"}));
}

TEST(LineGrouping, LineRecord) {
  const TextLine line =
      TextLine::from_spans({span("b", box(0.5f, 0.12f, 0.2f, 0.02f), false, 12.0f),
                            span("a", box(0.1f, 0.1f, 0.1f, 0.03f), false, 8.0f)});
  EXPECT_EQ(line.text(), "a b");
  EXPECT_EQ(line.primitive_indices(), (std::vector<std::size_t>{line.spans[0].primitive_index,
                                                                line.spans[1].primitive_index}));
  EXPECT_EQ(line.spans[0].text, "a");
  EXPECT_FLOAT_EQ(line.bbox.x, 0.1f);
  EXPECT_FLOAT_EQ(line.bbox.y, 0.1f);
  EXPECT_FLOAT_EQ(line.bbox.width, 0.6f);
  EXPECT_FLOAT_EQ(line.bbox.height, 0.04f);
  EXPECT_FLOAT_EQ(line.font_size, 10.0f);
}

TEST(LineGrouping, BoxRecord) {
  struct Case {
    const char* name;
    std::vector<bool> bold;
    bool want_bold;
  };
  const Case cases[] = {
      {"two of four is not more than half", {true, false, true, false}, false},
      {"two of three is", {true, true, false}, true},
  };
  for (const Case& c : cases) {
    std::vector<TextLine> lines;
    for (std::size_t idx = 0; idx < c.bold.size(); ++idx) {
      const float y = 0.5f - 0.1f * static_cast<float>(idx);  // handed in bottom to top
      lines.push_back(
          TextLine::from_spans({span("l" + std::to_string(idx), box(0.1f, y, 0.2f, 0.02f),
                                     c.bold[idx], static_cast<float>(idx + 1))}));
    }
    const TextBox text_box = TextBox::from_lines(std::move(lines));
    EXPECT_EQ(text_box.is_bold, c.want_bold) << c.name;
    EXPECT_FLOAT_EQ(text_box.lines.front().bbox.y,
                    0.5f - 0.1f * static_cast<float>(c.bold.size() - 1))
        << c.name;
  }
  // The box's font size is a mean over spans, not over lines; text joins lines with one newline.
  TextBox text_box = TextBox::from_lines(
      {TextLine::from_spans({span("a", box(0.1f, 0.1f, 0.1f, 0.02f), false, 10.0f),
                             span("b", box(0.3f, 0.1f, 0.1f, 0.02f), false, 10.0f)}),
       TextLine::from_spans({span("c", box(0.1f, 0.2f, 0.1f, 0.02f), false, 16.0f)})});
  EXPECT_FLOAT_EQ(text_box.font_size, 12.0f);
  EXPECT_EQ(text_box.text(), "a b\nc");
  EXPECT_EQ(text_box.primitive_indices().size(), 3u);
  EXPECT_FLOAT_EQ(text_box.bbox.height, 0.12f);
}

}  // namespace
}  // namespace kivo::structure::layout
