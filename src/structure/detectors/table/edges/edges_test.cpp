/*
 * Checks how page primitives become rules and how rules are snapped and joined, all under the
 * default EdgeConfig limits (snap 0.005, join 0.005, minimum length 0.01, thickness 0.008). Most
 * tests run one primitive through extract_edges alone and compare each edge's position, extent and
 * orientation. The merge tests feed hand-built edges and check clustering on the running mean,
 * joining across small gaps, and the order of the output.
 */
#include <gtest/gtest.h>

#include <vector>

#include "structure/detectors/table/edges/extract.hpp"
#include "structure/detectors/table/edges/merge.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::edges {
namespace {

using structure::testing::box;
using structure::testing::rectangle;
using structure::testing::segment;
using structure::testing::text;

// Short names so expected edges read as {position, start, end, orientation}.
constexpr auto H = EdgeOrientation::Horizontal;
constexpr auto V = EdgeOrientation::Vertical;

std::vector<Edge> from_one(const model::Primitive& primitive) {
  return extract_edges(std::vector<model::Primitive>{primitive}, EdgeConfig{});
}

TEST(ExtractEdges, LinesBecomeRulesWhenThinStraightAndLongEnough) {
  struct Case {
    const char* what;
    model::Primitive line;
    std::vector<Edge> expected;
  };
  // Worked limits: width 0.008 equals max_line_thickness and passes, since only thicker lines are
  // dropped; length 0.01 fails because a line must be longer than the minimum; a rise of 0.004 is
  // within snap_tolerance, so the rule stands at the mean 0.202; a rise of 0.02 is not; the
  // vertical's dx of 0.002 gives position 0.301.
  const std::vector<Case> cases = {
      {"width at the limit", segment(0.1f, 0.2f, 0.5f, 0.2f, 0.008f), {{0.2f, 0.1f, 0.5f, H}}},
      {"too thick", segment(0.1f, 0.2f, 0.5f, 0.2f, 0.0081f), {}},
      {"length equal to the minimum", segment(0.0f, 0.2f, 0.01f, 0.2f), {}},
      {"slight slant, mean y, ends swapped",
       segment(0.4f, 0.204f, 0.1f, 0.2f),
       {{0.202f, 0.1f, 0.4f, H}}},
      {"too slanted", segment(0.1f, 0.2f, 0.4f, 0.22f), {}},
      {"vertical", segment(0.3f, 0.6f, 0.302f, 0.1f), {{0.301f, 0.1f, 0.6f, V}}},
  };
  for (const Case& c : cases) {
    const std::vector<Edge> got = from_one(c.line);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (std::size_t idx = 0; idx < got.size(); ++idx) {
      // Positions are means of end points, so they are compared as floats rather than exactly.
      EXPECT_FLOAT_EQ(got[idx].position, c.expected[idx].position) << c.what;
      EXPECT_FLOAT_EQ(got[idx].start, c.expected[idx].start) << c.what;
      EXPECT_FLOAT_EQ(got[idx].end, c.expected[idx].end) << c.what;
      EXPECT_EQ(got[idx].orientation, c.expected[idx].orientation) << c.what;
    }
  }
}

TEST(ExtractEdges, RectanglesGiveTheirSidesTopBottomLeftRight) {
  // Box arguments are x, y, width, height; the sides come out top, bottom, left, right.
  EXPECT_EQ(from_one(rectangle(box(0.1f, 0.2f, 0.3f, 0.1f))),
            (std::vector<Edge>{{0.2f, 0.1f, 0.4f, H},
                               {0.3f, 0.1f, 0.4f, H},
                               {0.1f, 0.2f, 0.3f, V},
                               {0.4f, 0.2f, 0.3f, V}}));
  // A rectangle as wide as the minimum length still gives its horizontal sides.
  EXPECT_EQ(from_one(rectangle(box(0.0f, 0.2f, 0.01f, 0.004f))),
            (std::vector<Edge>{{0.2f, 0.0f, 0.01f, H}, {0.204f, 0.0f, 0.01f, H}}));
  // Too small both ways, or stroked too thick: nothing.
  EXPECT_TRUE(from_one(rectangle(box(0.1f, 0.1f, 0.005f, 0.005f))).empty());
  model::Primitive thick = rectangle(box(0.1f, 0.2f, 0.3f, 0.1f));
  // A stroke width of 0.01 exceeds max_line_thickness, which drops every side of the rectangle.
  thick.kind.get_if<model::PrimitiveKind::Rectangle>()->stroke_width = 0.01f;
  EXPECT_TRUE(from_one(thick).empty());
  // Text yields nothing.
  EXPECT_TRUE(from_one(text("cell", box(0.1f, 0.1f, 0.3f, 0.1f))).empty());
}

TEST(ExtractEdges, BackgroundsAndOffPageMarksAreNotRules) {
  const auto filled = [](model::BoundingBox bbox) {
    model::Primitive primitive = rectangle(bbox);
    primitive.kind.get_if<model::PrimitiveKind::Rectangle>()->fill = model::Color{};
    return primitive;
  };
  const auto framed = [&](model::BoundingBox bbox) {
    model::Primitive primitive = filled(bbox);
    primitive.kind.get_if<model::PrimitiveKind::Rectangle>()->stroke = model::Color{};
    return primitive;
  };
  struct Case {
    const char* what;
    model::Primitive primitive;
    bool gives_rules;
  };
  // Expected outcomes: the figure background ends at x 1.24, past 1 + 0.05; the frame starts at y
  // -0.2; the crop marks lie wholly off the page; unstroked fills thicker than 0.004 are shading;
  // the 0.01 frame lies within the 0.015 margin and covers more than 0.85 of the page, while the
  // 0.03 border does not run along the page's edges; the bleed box reaches only 1.02.
  const std::vector<Case> cases = {
      {"filled page background", filled(box(0.0f, 0.0f, 1.0f, 1.0f)), false},
      {"figure background reaching past the right side", filled(box(0.5f, 0.3f, 0.74f, 0.2f)),
       false},
      {"stroked frame reaching past the top", rectangle(box(0.1f, -0.2f, 0.5f, 0.5f)), false},
      {"crop mark left of the page", segment(-0.06f, 0.03f, -0.02f, 0.03f), false},
      {"crop mark below the page", segment(0.03f, 1.02f, 0.03f, 1.06f), false},
      {"unstroked shading of a header band", filled(box(0.1f, 0.2f, 0.8f, 0.05f)), false},
      {"unstroked shading inset in a cell", filled(box(0.103f, 0.203f, 0.194f, 0.024f)), false},
      {"stroked and filled header band", framed(box(0.1f, 0.2f, 0.8f, 0.05f)), true},
      {"unstroked bar thin enough to be a rule", filled(box(0.1f, 0.2f, 0.8f, 0.003f)), true},
      {"unstroked upright bar thin enough to be a rule", filled(box(0.1f, 0.2f, 0.004f, 0.3f)),
       true},
      {"stroked frame along the page's edges", rectangle(box(0.01f, 0.01f, 0.98f, 0.98f)), false},
      {"stroked page border inside the margins", rectangle(box(0.03f, 0.03f, 0.94f, 0.94f)), true},
      {"bleed box just past the side", framed(box(0.3f, 0.2f, 0.72f, 0.3f)), true},
      {"rule touching the page edge", segment(0.0f, 0.5f, 0.6f, 0.5f), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!from_one(c.primitive).empty(), c.gives_rules) << c.what;
}

TEST(SnapAndMerge, ThinBarBecomesOneRuleAtItsMiddle) {
  // The 0.004-tall bar gives horizontal sides at 0.3 and 0.304, one snap tolerance apart, merged
  // at their mean; its vertical sides are shorter than the minimum and are never made.
  const std::vector<Edge> merged =
      snap_and_merge(from_one(rectangle(box(0.1f, 0.3f, 0.3f, 0.004f))), EdgeConfig{});
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_FLOAT_EQ(merged[0].position, 0.302f);
  EXPECT_FLOAT_EQ(merged[0].start, 0.1f);
  EXPECT_FLOAT_EQ(merged[0].end, 0.4f);
}

TEST(SnapAndMerge, JoinsPiecesAcrossSmallGapsOnly) {
  const auto merged = [](float second_start) {
    return snap_and_merge_1d({{0.2f, 0.1f, 0.3f, H}, {0.2f, second_start, 0.5f, H}}, 0.005f,
                             0.005f);
  };
  // A gap of 0.004 is within the join tolerance of 0.005 and joins the pieces; a gap of 0.006
  // leaves them apart.
  EXPECT_EQ(merged(0.304f), (std::vector<Edge>{{0.2f, 0.1f, 0.5f, H}}));
  EXPECT_EQ(merged(0.306f), (std::vector<Edge>{{0.2f, 0.1f, 0.3f, H}, {0.2f, 0.306f, 0.5f, H}}));
}

TEST(SnapAndMerge, ClustersOnTheRunningMean) {
  // In position order 0.100 and 0.104 average to 0.102, and 0.106 lies 0.004 from that mean, so
  // all three cluster at about 0.10333.
  const std::vector<Edge> one =
      snap_and_merge_1d({{0.104f, 0, 1, H}, {0.100f, 0, 1, H}, {0.106f, 0, 1, H}}, 0.005f, 0.005f);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(one[0].position, 0.10333f, 1e-5);

  // Here 0.108 lies 0.006 from the mean of 0.102, so it starts its own cluster even though it is
  // only 0.004 from 0.104.
  const std::vector<Edge> two =
      snap_and_merge_1d({{0.108f, 0, 1, H}, {0.100f, 0, 1, H}, {0.104f, 0, 1, H}}, 0.005f, 0.005f);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_FLOAT_EQ(two[0].position, 0.102f);
  EXPECT_FLOAT_EQ(two[1].position, 0.108f);
}

TEST(SnapAndMerge, HorizontalFirstThenVerticalOrderedByPositionAndStart) {
  // Horizontal edges come first, each orientation ordered by position and then by start; a lone
  // edge passes through unchanged.
  const std::vector<Edge> merged = snap_and_merge({{0.7f, 0.1f, 0.2f, V},
                                                   {0.5f, 0.6f, 0.9f, H},
                                                   {0.2f, 0.1f, 0.9f, V},
                                                   {0.5f, 0.1f, 0.2f, H},
                                                   {0.1f, 0.1f, 0.9f, H}},
                                                  EdgeConfig{});
  EXPECT_EQ(merged, (std::vector<Edge>{{0.1f, 0.1f, 0.9f, H},
                                       {0.5f, 0.1f, 0.2f, H},
                                       {0.5f, 0.6f, 0.9f, H},
                                       {0.2f, 0.1f, 0.9f, V},
                                       {0.7f, 0.1f, 0.2f, V}}));
  const Edge single{0.3f, 0.2f, 0.6f, V};
  EXPECT_EQ(snap_and_merge({single}, EdgeConfig{}), std::vector<Edge>{single});
}

}  // namespace
}  // namespace kivo::structure::detectors::table::edges
