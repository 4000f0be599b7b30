#include "structure/layout/heuristic_layout_analyzer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "structure/layout/page_columns.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::layout {
namespace {

using testing::box;
using testing::rectangle;
using testing::text;

std::vector<std::string> box_texts(const std::vector<TextBox>& boxes) {
  std::vector<std::string> out;
  for (const TextBox& each : boxes)
    out.push_back(each.text());
  return out;
}

TEST(HeuristicLayoutAnalyzer, PagesWithoutTextHaveNoBoxes) {
  const HeuristicLayoutAnalyzer analyzer;
  EXPECT_EQ(analyzer.name(), "HeuristicLayoutAnalyzer");
  EXPECT_TRUE(analyzer.analyze({}).empty());
  const std::vector<model::Primitive> blank = {text(" \t", box(0.1f, 0.1f, 0.2f, 0.01f)),
                                               text("\u00a0", box(0.1f, 0.2f, 0.2f, 0.01f)),
                                               rectangle(box(0.1f, 0.3f, 0.2f, 0.2f))};
  EXPECT_TRUE(analyzer.analyze(blank).empty());
}

TEST(HeuristicLayoutAnalyzer, SpansKeepPagePositionsAndFallBackToBoxHeight) {
  std::vector<model::Primitive> primitives = {rectangle(box(0.0f, 0.0f, 1.0f, 0.01f)),
                                              rectangle(box(0.0f, 0.9f, 1.0f, 0.01f)),
                                              text(" Title ", box(0.1f, 0.1f, 0.3f, 0.02f))};
  primitives[2].text()->font_size = 0.0f;
  primitives[2].text()->bold = true;
  const std::vector<TextBox> boxes = HeuristicLayoutAnalyzer().analyze(primitives);
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_EQ(boxes[0].lines.size(), 1u);
  ASSERT_EQ(boxes[0].lines[0].spans.size(), 1u);
  const TextSpan& span = boxes[0].lines[0].spans[0];
  EXPECT_EQ(span.text, " Title ");
  EXPECT_EQ(span.primitive_index, 2u);
  EXPECT_FLOAT_EQ(span.font_size, 0.02f);
  EXPECT_TRUE(span.bold);
}

TEST(HeuristicLayoutAnalyzer, TwoColumnPageReadsLeftColumnFirst) {
  std::vector<model::Primitive> primitives;
  for (int row = 0; row < 3; ++row) {
    const float y = 0.1f + 0.012f * static_cast<float>(row);
    primitives.push_back(text("R" + std::to_string(row), box(0.55f, y, 0.35f, 0.01f)));
    primitives.push_back(text("L" + std::to_string(row), box(0.1f, y, 0.35f, 0.01f)));
  }
  EXPECT_EQ(box_texts(HeuristicLayoutAnalyzer().analyze(primitives)),
            (std::vector<std::string>{"L0\nL1\nL2", "R0\nR1\nR2"}));
}

// Lines A and B side by side with C below bridging both, then `fillers` lines far below. The
// greedy grouping puts C with A only; the R-tree grouping links C to both.
std::vector<model::Primitive> bridge_page(int fillers) {
  std::vector<model::Primitive> primitives = {text("A", box(0.1f, 0.1f, 0.2f, 0.01f)),
                                              text("B", box(0.5f, 0.1f, 0.2f, 0.01f)),
                                              text("C", box(0.1f, 0.112f, 0.6f, 0.01f))};
  for (int idx = 0; idx < fillers; ++idx)
    primitives.push_back(
        text("f", box(0.1f, 0.2f + 0.016f * static_cast<float>(idx), 0.2f, 0.01f)));
  return primitives;
}

bool has_box(const std::vector<TextBox>& boxes, const std::string& wanted) {
  const std::vector<std::string> found = box_texts(boxes);
  return std::find(found.begin(), found.end(), wanted) != found.end();
}

TEST(HeuristicLayoutAnalyzer, FiftyLinesSwitchToTheRtreeGrouping) {
  // A and B sit 0.2 apart on one baseline, more than 5 heights, so they are two lines.
  const std::vector<TextBox> greedy = HeuristicLayoutAnalyzer().analyze(bridge_page(46));
  EXPECT_TRUE(has_box(greedy, "A\nC")) << "49 lines";
  EXPECT_TRUE(has_box(greedy, "B"));
  const std::vector<TextBox> indexed = HeuristicLayoutAnalyzer().analyze(bridge_page(47));
  EXPECT_TRUE(has_box(indexed, "A\nB\nC")) << "50 lines";
}

TEST(HeuristicLayoutAnalyzer, BoxesStopAtColumnGuttersAndFollowTheColumns) {
  // Two columns of four lines, 0.02 apart (well within the 5 line heights at which spans of one
  // line are joined), the right column set a little higher than the left one.
  std::vector<model::Primitive> page;
  for (const char* column : {"L", "R"}) {
    const bool right = column[0] == 'R';
    for (int row = 0; row < 4; ++row) {
      std::string content = std::string(column) + std::to_string(row) + " ";
      content.resize(60, 'w');
      page.push_back(text(
          content, box(right ? 0.51f : 0.1f,
                       (right ? 0.098f : 0.1f) + 0.015f * static_cast<float>(row), 0.39f, 0.011f)));
    }
  }
  const PageColumns columns = PageColumns::find(page, 0.03f);
  ASSERT_TRUE(columns.has_columns());
  std::vector<std::string> heads;
  for (const TextBox& each : HeuristicLayoutAnalyzer().analyze_in_columns(page, columns)) {
    std::string lines;
    for (const TextLine& line : each.lines)
      lines += line.text().substr(0, 2);
    heads.push_back(lines);
  }
  EXPECT_EQ(heads, (std::vector<std::string>{"L0L1L2L3", "R0R1R2R3"}));
  // Without the columns the lines of both columns are joined.
  EXPECT_EQ(HeuristicLayoutAnalyzer().analyze(page).front().lines.front().spans.size(), 2u);
}

}  // namespace
}  // namespace kivo::structure::layout
