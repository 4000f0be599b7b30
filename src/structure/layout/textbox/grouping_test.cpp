/*
 * Checks the text-box grouping: the gap threshold taken from line heights, that the greedy and
 * R-tree groupings give the same boxes on shared cases, where the two differ, the greedy output
 * order, and the union-find rank and path rules. Test lines are single spans of font size 10, and
 * boxes are compared as sorted lists of slash-joined line texts.
 */
#include "structure/layout/textbox/grouping.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::layout::textbox {
namespace {

using testing::box;

TextLine line(std::string text, model::BoundingBox bbox) {
  TextSpan span;
  span.text = std::move(text);
  span.bbox = bbox;
  span.font_size = 10.0f;
  return TextLine::from_spans({span});
}

// Box texts with lines joined by "/", sorted so both groupings compare whatever their emission order.
std::vector<std::string> box_texts(const std::vector<TextBox>& boxes) {
  std::vector<std::string> out;
  for (const TextBox& text_box : boxes) {
    std::string joined;
    for (const TextLine& text_line : text_box.lines)
      joined += (joined.empty() ? "" : "/") + text_line.text();
    out.push_back(joined);
  }
  std::sort(out.begin(), out.end());
  return out;
}

using Grouping = std::vector<TextBox> (*)(std::span<const TextLine>, const LayoutSettings&);

// Of the four heights the upper middle, index 2 after sorting, is 0.014; with the default factor
// that gives 0.014 x 0.5 + 0.00001 = 0.00701.
TEST(TextBoxGrouping, GapThresholdIsHalfTheUpperMedianHeight) {
  const std::vector<TextLine> lines = {
      line("a", box(0.1f, 0.1f, 0.3f, 0.010f)), line("b", box(0.1f, 0.2f, 0.3f, 0.012f)),
      line("c", box(0.1f, 0.3f, 0.3f, 0.014f)), line("d", box(0.1f, 0.4f, 0.3f, 0.020f))};
  EXPECT_NEAR(box_gap_threshold(lines, LayoutSettings{}), 0.00701f, 1e-7f);
}

TEST(TextBoxGrouping, BothGroupingsLinkOverlappingNeighbours) {
  struct Case {
    const char* name;
    std::vector<TextLine> lines;  // sorted by y
    std::vector<std::string> want;
  };
  // Heights 0.010, 0.012, 0.014, 0.020 give g = 0.00701; "x" and "y" sit far below.
  auto with_gap = [](float gap) {
    // Line a ends at y 0.26, so b's top lies exactly `gap` below it: 0.007 is under g = 0.00701
    // and links, while 0.0071 is above it and splits.
    return std::vector<TextLine>{
        line("a", box(0.1f, 0.25f, 0.3f, 0.010f)), line("b", box(0.1f, 0.26f + gap, 0.3f, 0.012f)),
        line("x", box(0.1f, 0.5f, 0.3f, 0.014f)), line("y", box(0.1f, 0.7f, 0.3f, 0.020f))};
  };
  // Lines in the later cases are all 0.01 high, so g = 0.00501, and their vertical gaps of 0.002
  // to 0.005 stay within it; horizontal overlap decides. Line z never links because its narrower
  // width is 0, which fails the overlap test at any position.
  const Case cases[] = {
      {"gap 0.007 is within g", with_gap(0.007f), {"a/b", "x", "y"}},
      {"gap 0.0071 is beyond g", with_gap(0.0071f), {"a", "b", "x", "y"}},
      {"zero-width line stands alone",
       {line("a", box(0.1f, 0.1f, 0.3f, 0.01f)), line("z", box(0.2f, 0.112f, 0.0f, 0.01f)),
        line("b", box(0.1f, 0.114f, 0.3f, 0.01f))},
       {"a/b", "z"}},
      // Overlap 0.5 - 0.35 = 0.15 over the narrower width 0.5 is exactly 0.3.
      {"overlap ratio exactly 0.3 does not link",
       {line("a", box(0.0f, 0.1f, 0.5f, 0.01f)), line("b", box(0.35f, 0.112f, 0.5f, 0.01f))},
       {"a", "b"}},
      {"overlap ratio above 0.3 links",
       {line("a", box(0.0f, 0.1f, 0.5f, 0.01f)), line("b", box(0.34f, 0.112f, 0.5f, 0.01f))},
       {"a/b"}},
      {"two columns at the same heights stay apart",
       {line("l1", box(0.1f, 0.1f, 0.35f, 0.01f)), line("r1", box(0.55f, 0.1f, 0.35f, 0.01f)),
        line("l2", box(0.1f, 0.112f, 0.35f, 0.01f)), line("r2", box(0.55f, 0.112f, 0.35f, 0.01f))},
       {"l1/l2", "r1/r2"}},
      {"a chain links lines too far apart to link directly",
       {line("A", box(0.1f, 0.1f, 0.3f, 0.01f)), line("B", box(0.1f, 0.115f, 0.3f, 0.01f)),
        line("C", box(0.1f, 0.13f, 0.3f, 0.01f))},
       {"A/B/C"}},
  };
  // Runs every case through both groupings, so a difference between their linking rules fails with
  // the grouping's name.
  const std::pair<const char*, Grouping> groupings[] = {{"greedy", &group_lines_greedy},
                                                        {"rtree", &group_lines_into_boxes_rtree}};
  for (const auto& [grouping_name, grouping] : groupings) {
    for (const Case& c : cases)
      EXPECT_EQ(box_texts(grouping(c.lines, LayoutSettings{})), c.want)
          << grouping_name << ": " << c.name;
  }
}

TEST(TextBoxGrouping, GreedyJoinsTheFirstGroupWhoseExtentOverlaps) {
  // A short line under the right half of a wide line joins it; a line under two separate
  // groups joins the first, while the R-tree links it to both.
  const std::vector<TextLine> short_under_wide = {line("wide", box(0.1f, 0.1f, 0.8f, 0.01f)),
                                                  line("short", box(0.6f, 0.112f, 0.2f, 0.01f))};
  // The short line spans 0.6 to 0.8, wholly inside the wide line's 0.1 to 0.9, so its overlap over
  // the narrower width is 1.
  EXPECT_EQ(box_texts(group_lines_greedy(short_under_wide, LayoutSettings{})),
            std::vector<std::string>{"wide/short"});

  // Greedy: B's extent of 0.5 to 0.7 misses A's group, so B starts its own; C spans 0.1 to 0.7,
  // overlaps A's group by its full 0.2 and joins that first group. The R-tree links C to both A
  // and B, and the closure merges all three.
  const std::vector<TextLine> bridge = {line("A", box(0.1f, 0.1f, 0.2f, 0.01f)),
                                        line("B", box(0.5f, 0.1f, 0.2f, 0.01f)),
                                        line("C", box(0.1f, 0.112f, 0.6f, 0.01f))};
  EXPECT_EQ(box_texts(group_lines_greedy(bridge, LayoutSettings{})),
            (std::vector<std::string>{"A/C", "B"}));
  EXPECT_EQ(box_texts(group_lines_into_boxes_rtree(bridge, LayoutSettings{})),
            std::vector<std::string>{"A/B/C"});
}

TEST(TextBoxGrouping, GreedyListsBoxesGroupByGroupTopToBottom) {
  const std::vector<TextLine> lines = {
      line("l1", box(0.1f, 0.1f, 0.3f, 0.01f)), line("r1", box(0.6f, 0.1f, 0.3f, 0.01f)),
      line("l2", box(0.1f, 0.3f, 0.3f, 0.01f)), line("r2", box(0.6f, 0.3f, 0.3f, 0.01f))};
  // l1 and r1 do not overlap horizontally, so greedy forms two groups; the 0.19 gap between rows
  // exceeds g and splits each, and boxes come out group by group.
  std::vector<std::string> texts;
  for (const TextBox& text_box : group_lines_greedy(lines, LayoutSettings{}))
    texts.push_back(text_box.text());
  EXPECT_EQ(texts, (std::vector<std::string>{"l1", "l2", "r1", "r2"}));
}

TEST(TextBoxGrouping, UnionFindCompressesPathsAndUnitesByRank) {
  UnionFind sets(5);
  sets.unite(0, 1);  // equal ranks: 1 goes under 0
  sets.unite(2, 3);
  sets.unite(3, 1);  // equal ranks (1): 0's root goes under 2's root
  EXPECT_EQ(sets.find(0), 2u);
  // 1 still points at 0, so this find walks 1 to 0 to 2 and repoints 1 straight at 2.
  EXPECT_EQ(sets.find(1), 2u);
  sets.unite(4, 0);  // rank 0 under rank 2
  EXPECT_EQ(sets.find(4), 2u);
  EXPECT_NE(sets.find(4), 4u);
}

}  // namespace
}  // namespace kivo::structure::layout::textbox
