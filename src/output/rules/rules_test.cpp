/*
 * Table tests of the ruling stages: extracting segments from drawings, normalising them into the
 * unit frame, snapping them to a grid and adjusting rules against text rows. Grid results are
 * compared through show's compact text form.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/rules/adjust.hpp"
#include "output/rules/normalize.hpp"
#include "output/rules/pdf_segments.hpp"
#include "output/rules/snap.hpp"

namespace kivo::output::rules {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Compact text form of a rule list: "H row c0-c1" and "V col r0-r1".
std::string show(const std::vector<GridRule>& rules) {
  std::string out;
  for (const GridRule& r : rules) {
    if (!out.empty())
      out += ", ";
    // A horizontal prints its row and then its column span, a vertical its column and then its row
    // span, such as "H3 0-5" and "V2 1-7".
    if (const auto* h = std::get_if<GridRule::Horizontal>(&r.rule)) {
      out.append("H")
          .append(std::to_string(h->row))
          .append(" ")
          .append(std::to_string(h->col_start));
      out.append("-").append(std::to_string(h->col_end));
    } else {
      const auto& v = std::get<GridRule::Vertical>(r.rule);
      out.append("V").append(std::to_string(v.col)).append(" ").append(std::to_string(v.row_start));
      out.append("-").append(std::to_string(v.row_end));
    }
  }
  return out;
}

TEST(PdfSegments, StrokedDrawingsOnly) {
  using pdf_segments::Drawing;
  const std::vector<Drawing> lines = {
      {10, 20, 100, 0, 1.0f, true},  // horizontal line
      {10, 20, 0, 50, 0.0f, true},   // width 0
      {10, 20, 0, 50, kNan, true},   // NaN width
      {10, 20, 0, 50, 1.0f, false},  // not stroked
  };
  const std::vector<Drawing> rects = {
      {0, 0, 10, 5, 0.5f, true}, {0, 0, 10, 5, 1.0f, false},  // filled only
  };
  // The kept line runs from (10, 20) to (10 + 100, 20 + 0); the stroked rectangle yields its four
  // edges, the filled-only one nothing.
  const std::vector<RuleSegment> want = {
      {10, 20, 110, 20}, {0, 0, 10, 0}, {0, 5, 10, 5}, {0, 0, 0, 5}, {10, 0, 10, 5},
  };
  EXPECT_EQ(pdf_segments::extract_pdf_segments(lines, rects), want);
}

TEST(NormalizeSegments, FrameAndDrops) {
  // {10,20,60,20} gives x (10-10)/100 = 0 and (60-10)/100 = 0.5 with y 1; the infinite one is
  // dropped; {10,120,10,70} gives y 1 - 100/100 = 0 and 1 - 50/100 = 0.5.
  const std::vector<RuleSegment> in = {{10, 20, 60, 20}, {kInf, 0, 0, 0}, {10, 120, 10, 70}};
  const std::vector<RuleSegment> want = {{0.0f, 1.0f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.5f}};
  EXPECT_EQ(normalize::normalize_segments(in, 10, 20, 100, 100), want);
  // An infinite, zero or NaN span each empties the result.
  EXPECT_TRUE(normalize::normalize_segments(in, 10, 20, kInf, 100).empty());
  EXPECT_TRUE(normalize::normalize_segments(in, 10, 20, 100, 0).empty());
  EXPECT_TRUE(normalize::normalize_segments(in, 10, 20, kNan, 100).empty());
}

TEST(SnapToGrid, Cases) {
  struct Case {
    const char* name;
    std::vector<RuleSegment> segments;
    std::size_t cols, rows;
    std::string want;
  };
  // A 2x2 table frame on an 11x11 grid: rows and columns at 0, 0.5 and 1.
  const std::vector<RuleSegment> table = {
      {0, 0, 1, 0},
      {0, 1, 1, 1},
      {0, 0, 0, 1},
      {1, 0, 1, 1},
  };
  // On 11 cells the scale is 10, so 0.5 is index 5. 0.04 x 10 = 0.4 is under half a cell both
  // ways; 4.6 and 5.2 both round to column 5, covering one cell; -0.6 rounds to -1, outside, while
  // -0.4 rounds to -0, row 0; 30 is cut to 10. With one column the horizontals span 0 to 0 and are
  // dropped.
  const Case kCases[] = {
      {"rectangle gives two horizontals and two verticals", table, 11, 11,
       "H0 0-10, H10 0-10, V0 0-10, V10 0-10"},
      {"cols 0", table, 0, 11, ""},
      {"rows 0", table, 11, 0, ""},
      {"cols 1 drops horizontals", table, 1, 11, "V0 0-10"},
      {"rows 1 drops verticals", table, 11, 1, "H0 0-10"},
      {"shorter than half a cell both ways", {{0.5f, 0.5f, 0.54f, 0.54f}}, 11, 11, ""},
      {"diagonal", {{0, 0, 1, 1}}, 11, 11, ""},
      {"ends in one column", {{0.46f, 0.5f, 0.52f, 0.5f}}, 11, 11, ""},
      {"wholly left of the frame", {{-1.0f, 0.5f, -0.2f, 0.5f}}, 11, 11, ""},
      {"above the first row", {{0.0f, -0.06f, 1.0f, -0.06f}}, 11, 11, ""},
      {"just within the first row", {{0.0f, -0.04f, 1.0f, -0.04f}}, 11, 11, "H0 0-10"},
      {"cut at the last column", {{0.5f, 0.5f, 3.0f, 0.5f}}, 11, 11, "H5 5-10"},
      {"cut at the last row", {{0.3f, 0.5f, 0.3f, 9.0f}}, 11, 11, "V3 5-10"},
      {"NaN coordinate", {{kNan, 0.5f, 1.0f, 0.5f}}, 11, 11, ""},
      {"infinite coordinate", {{0.0f, 0.5f, kInf, 0.5f}}, 11, 11, ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(show(snap::snap_to_grid(c.segments, c.cols, c.rows)), c.want) << c.name;
  }
}

// Horizontals span columns 0 to 5; verticals sit in column 2 at x 2.0, so only their ends vary.
GridRule horizontal(float y, std::size_t row) {
  return {GridRule::Horizontal{y, row, 0, 5}};
}
GridRule vertical(float y_top, float y_bottom, std::size_t r0, std::size_t r1) {
  return {GridRule::Vertical{2.0f, y_top, y_bottom, 2, r0, r1}};
}

// A rule list, text rows mapped to their largest text position, and the expected shown result per
// case.
TEST(AdjustRules, Cases) {
  struct Case {
    const char* name;
    std::vector<GridRule> rules;
    adjust::TextRowMap text_rows;
    std::string want;
  };
  // A rule at 2.8 on row 3 with text at 3.1 lies above it and moves to free row 2; at -0.2 on row
  // 0 there is no row up and row 1 is taken, so it is dropped. A vertical top at 2.29 is 0.51 from
  // 2.8, not within 0.501, so it keeps row 2. In the last case the top 2.1 reaches the row-2 rule
  // at 2.1 and the bottom 2.8 the moved row-2 rule, so the ends meet and it is removed.
  const Case kCases[] = {
      {"free row untouched", {horizontal(3.0f, 3)}, {{4, 4.0f}}, "H3 0-5"},
      {"above the text moves up", {horizontal(2.8f, 3)}, {{3, 3.1f}}, "H2 0-5"},
      {"below the text moves down", {horizontal(3.2f, 3)}, {{3, 3.1f}}, "H4 0-5"},
      {"up taken, tries down", {horizontal(2.8f, 3)}, {{3, 3.1f}, {2, 2.0f}}, "H4 0-5"},
      {"both taken, dropped", {horizontal(2.8f, 3)}, {{3, 3.1f}, {2, 2.0f}, {4, 4.0f}}, ""},
      {"row 0 cannot go up", {horizontal(-0.2f, 0)}, {{0, 0.0f}, {1, 1.0f}}, ""},
      {"last row cannot go down", {horizontal(9.2f, 9)}, {{9, 9.0f}, {8, 8.0f}}, ""},
      {"exactly on the text, dropped", {horizontal(3.0f, 3)}, {{3, 3.0f}}, ""},
      {"NaN position, dropped", {horizontal(kNan, 3)}, {{3, 3.0f}}, ""},
      {"vertical follows moved ends",
       {horizontal(2.8f, 3), vertical(2.8f, 7.0f, 3, 7), horizontal(7.0f, 7)},
       {{3, 3.1f}},
       "H2 0-5, V2 2-7, H7 0-5"},
      {"vertical end beyond 0.501 stays",
       {horizontal(2.8f, 3), vertical(2.29f, 7.0f, 2, 7)},
       {{3, 3.1f}},
       "H2 0-5, V2 2-7"},
      {"an end takes the first noted rule within reach",  // 3.3 is within 0.501 of 2.8, so both ends go to row 2
       {horizontal(2.8f, 3), horizontal(3.3f, 3), vertical(2.8f, 3.3f, 3, 4)},
       {{3, 3.0f}},
       "H2 0-5, H4 0-5"},
      {"an end takes the rule noted first, not the nearest",  // 3.2 noted before 2.8
       {horizontal(3.2f, 4), horizontal(2.8f, 2), vertical(2.8f, 7.0f, 1, 7)},
       {{3, 3.1f}},
       "H4 0-5, H2 0-5, V2 4-7"},
      {"ends at NaN keep their rows, rules at NaN are never reached",
       {horizontal(kNan, 5), horizontal(2.8f, 2), vertical(kNan, 2.8f, 1, 7)},
       {},
       "H5 0-5, H2 0-5, V2 1-2"},
      {"vertical whose ends meet is removed",
       {horizontal(2.8f, 3), horizontal(2.1f, 2), vertical(2.1f, 2.8f, 2, 3)},
       {{3, 3.1f}},
       "H2 0-5, H2 0-5"},
  };
  for (const Case& c : kCases) {
    // Every case runs on 10 rows, so row 9 is the last and has no row below it.
    EXPECT_EQ(show(adjust::adjust_rules(c.rules, c.text_rows, 10)), c.want) << c.name;
  }
}

}  // namespace
}  // namespace kivo::output::rules
