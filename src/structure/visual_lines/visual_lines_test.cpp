/*
 * Checks visual-line grouping through table cases: the median character width, when rows join or
 * split around barriers, grid columns, total ordering of odd coordinates, and rendering.
 */
#include "structure/visual_lines/visual_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::visual_lines {
namespace {

using testing::box;
using testing::text;

// Each row as its span texts joined by "|".
std::vector<std::string> rows_of(const std::vector<VisualLine>& lines) {
  std::vector<std::string> out;
  for (const VisualLine& line : lines) {
    std::string row;
    for (const AlignedSpan& span : line.spans)
      row += (row.empty() ? "" : "|") + span.text;
    out.push_back(row);
  }
  return out;
}

// Derives the metrics from the page itself, as a caller without fixed metrics would.
std::vector<std::string> group(const std::vector<model::Primitive>& page) {
  return rows_of(group_visual_lines(page, PageMetrics::from_primitives(page)));
}

// Each width belongs to a five-character run, so the expected value is the chosen width divided by
// 5; 0.0125 is the default when nothing is sampled.
TEST(VisualLines, CharWidth) {
  struct Case {
    const char* name;
    std::vector<float> widths;  // of five-character runs
    float want;
  };
  const Case cases[] = {
      {"no text", {}, 0.0125f},
      {"zero widths only", {0.0f, 0.0f}, 0.0125f},
      {"median of three", {0.10f, 0.05f, 0.06f}, 0.012f},
      {"upper middle of four", {0.05f, 0.055f, 0.06f, 0.10f}, 0.012f},
  };
  for (const Case& c : cases) {
    // The leading line primitive is not text and contributes no sample.
    std::vector<model::Primitive> page = {testing::line(box(0.1f, 0.1f, 0.5f, 0.0f))};
    for (float width : c.widths)
      page.push_back(text("abcde", box(0.1f, 0.1f, width, 0.02f)));
    EXPECT_FLOAT_EQ(PageMetrics::from_primitives(page).char_width, c.want) << c.name;
  }
}

TEST(VisualLines, RowsAndBarriers) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> page;
    std::vector<std::string> want;
  };
  const model::Primitive left = text("left", box(0.1f, 0.5f, 0.1f, 0.02f));
  const model::Primitive right = text("right", box(0.4f, 0.5f, 0.1f, 0.02f));
  const Case cases[] = {
      {"one baseline, one row", {left, right}, {"left|right"}},
      {"a vertical line between splits the row",
       {left, right, testing::line(box(0.3f, 0.4f, 0.0f, 0.2f))},
       {"left", "right"}},
      {"a thin tall rectangle splits too",
       {testing::rectangle(box(0.3f, 0.4f, 0.005f, 0.2f)), left, right},
       {"left", "right"}},
      {"a barrier ending above the row's centre does not split",
       {left, right, testing::line(box(0.3f, 0.4f, 0.0f, 0.1f))},
       {"left|right"}},
      {"a short rule is no barrier",
       {left, right, testing::line(box(0.3f, 0.5f, 0.0f, 0.02f))},
       {"left|right"}},
      {"a barrier does not keep a run left of the row's end away",
       {left, text("right", box(0.4f, 0.499f, 0.1f, 0.02f)),
        testing::line(box(0.3f, 0.4f, 0.0f, 0.2f))},
       {"left|right"}},
      // Heights 0.25 (exact in binary): overlap 0.125 is exactly half of the smaller height.
      {"overlap of exactly half does not share a row",
       {text("a", box(0.1f, 0.25f, 0.1f, 0.25f)), text("b", box(0.4f, 0.375f, 0.1f, 0.25f))},
       {"a", "b"}},
      {"blank text is skipped",
       {left, text(" \t\xC2\xA0", box(0.3f, 0.5f, 0.1f, 0.02f)), right},
       {"left|right"}},
      {"no text, no rows", {testing::line(box(0.3f, 0.4f, 0.0f, 0.2f))}, {}},
      {"rows sorted top to bottom",
       {text("low", box(0.1f, 0.8f, 0.1f, 0.02f)), left},
       {"left", "low"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(group(c.page), c.want) << c.name;
}

TEST(VisualLines, SpansSortedIndicesInJoiningOrder) {
  // "right" sits a hair higher, so it is placed first and opens the row.
  const std::vector<model::Primitive> page = {text("left", box(0.1f, 0.5f, 0.1f, 0.02f)),
                                              text("right", box(0.4f, 0.499f, 0.1f, 0.02f))};
  // A fixed char_width of 0.01 makes the columns easy to predict.
  const std::vector<VisualLine> lines = group_visual_lines(page, PageMetrics{0.01f});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].spans[0].primitive_index, 0u);
  EXPECT_EQ(lines[0].spans[1].primitive_index, 1u);
  // Joining order: "right" sorts first by its smaller y, while the spans above were reordered by
  // x.
  EXPECT_EQ(lines[0].primitive_indices, (std::vector<std::size_t>{1, 0}));
  EXPECT_FLOAT_EQ(lines[0].bbox.y, 0.499f);
  // The union runs from x 0.1 to 0.5.
  EXPECT_FLOAT_EQ(lines[0].bbox.width, 0.4f);
  // The union runs from y 0.499 to 0.52.
  EXPECT_NEAR(lines[0].bbox.height, 0.021f, 1e-6f);
}

TEST(VisualLines, GridColumns) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> page;
    std::vector<std::size_t> want;
  };
  const Case cases[] = {
      {"a run never starts before the previous end plus one",
       {text("abcde", box(0.10f, 0.5f, 0.05f, 0.02f)), text("xy", box(0.13f, 0.5f, 0.02f, 0.02f))},
       {10, 16}},
      {"character count wins over a narrow box",
       {text("abcdefgh", box(0.10f, 0.5f, 0.02f, 0.02f)),
        text("z", box(0.15f, 0.5f, 0.01f, 0.02f))},
       {10, 19}},
      {"negative x gives column 0", {text("a", box(-0.05f, 0.5f, 0.01f, 0.02f))}, {0}},
      {"NaN x gives column 0", {text("a", box(std::nanf(""), 0.5f, 0.01f, 0.02f))}, {0}},
  };
  for (const Case& c : cases) {
    const std::vector<VisualLine> lines = group_visual_lines(c.page, PageMetrics{0.01f});
    ASSERT_EQ(lines.size(), 1u) << c.name;
    std::vector<std::size_t> columns;
    for (const AlignedSpan& span : lines[0].spans)
      columns.push_back(span.column);
    EXPECT_EQ(columns, c.want) << c.name;
  }
}

TEST(VisualLines, TotalOrderOnOddCoordinates) {
  const float nan = std::nanf("");
  const std::vector<model::Primitive> page = {
      text("nan", box(0.1f, nan, 0.1f, 0.02f)),
      text("pos", box(0.1f, 0.0f, 0.1f, 0.0f)),
      text("neg", box(0.1f, -0.0f, 0.1f, 0.0f)),
      text("mid", box(0.1f, 0.5f, 0.1f, 0.02f)),
  };
  // Zero-height runs never share a row; -0 sorts before +0 and NaN after every number.
  EXPECT_EQ(group(page), (std::vector<std::string>{"neg", "pos", "mid", "nan"}));
}

TEST(VisualLines, RenderLine) {
  VisualLine line;
  line.spans = {AlignedSpan{"ab", 2, 0, {}}, AlignedSpan{"cd ", 6, 1, {}}};
  // Two blanks before "ab" at column 2; the cursor then stands at 4, so two more blanks precede
  // "cd ", and its trailing blank is trimmed.
  EXPECT_EQ(render_line(line), "  ab  cd");
  line.spans = {AlignedSpan{"\xC3\xA9t\xC3\xA9", 0, 0, {}},
                AlignedSpan{"x", 4, 1, {}}};  // counts characters
  EXPECT_EQ(render_line(line), "\xC3\xA9t\xC3\xA9 x");
  line.spans = {AlignedSpan{"far", std::size_t{1} << 40, 0, {}}};  // padding is bounded
  // A column of 2^40 is padded by only kMaxRenderPadding blanks.
  EXPECT_EQ(render_line(line).size(), kMaxRenderPadding + 3);
}

}  // namespace
}  // namespace kivo::structure::visual_lines
