/*
 * Tests the ruled-grid steps from rules to cells. find_intersections turns rules into crossing
 * points, unique_positions clusters their coordinates, and construct_cells turns the crossings and
 * the rules' coverage into cell rectangles. build_edge_spans and spans_cover are checked on their
 * own. Each Edge literal reads position, start, end, orientation. The budget cases check that a
 * search which runs out of steps returns nothing rather than a partial result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "structure/detectors/table/cells/construct.hpp"
#include "structure/detectors/table/cells/spatial.hpp"
#include "structure/detectors/table/intersections.hpp"

namespace kivo::structure::detectors::table {
namespace {

using cells::CellRect;
using edges::Edge;
using intersections::Intersection;

constexpr auto H = edges::EdgeOrientation::Horizontal;
constexpr auto V = edges::EdgeOrientation::Vertical;
// One tolerance for every case. The near misses below (0.003, 0.004, 0.006) are chosen either side
// of it.
constexpr float kTol = 0.005f;

// Chains find_intersections into construct_cells with the same rules and tolerance and no budget,
// as the detector pipeline would.
std::vector<CellRect> cells_of(const std::vector<Edge>& edges, bool relaxed = false) {
  return cells::construct_cells(intersections::find_intersections(edges, kTol), edges, relaxed,
                                kTol);
}

// Rules at rows y = 0.1, 0.2, 0.3 and columns x = 0.1, 0.3, 0.5 spanning the whole grid.
std::vector<Edge> full_grid() {
  // Horizontals at y 0.1, 0.2, 0.3 run from x 0.1 to 0.5, and verticals at x 0.1, 0.3, 0.5 run
  // from y 0.1 to 0.3. That gives 9 crossings and 2 x 2 cells.
  return {{0.1f, 0.1f, 0.5f, H}, {0.2f, 0.1f, 0.5f, H}, {0.3f, 0.1f, 0.5f, H},
          {0.1f, 0.1f, 0.3f, V}, {0.3f, 0.1f, 0.3f, V}, {0.5f, 0.1f, 0.3f, V}};
}

TEST(FindIntersections, CrossingsWithinToleranceAndDuplicatesDropped) {
  EXPECT_EQ(intersections::find_intersections(
                std::vector<Edge>{{0.2f, 0.1f, 0.5f, H}, {0.3f, 0.1f, 0.5f, V}}, kTol),
            (std::vector<Intersection>{{0.3f, 0.2f}}));
  // Two verticals 0.003 apart crossing one rule: one point, the smaller x.
  EXPECT_EQ(
      intersections::find_intersections(
          std::vector<Edge>{{0.303f, 0.1f, 0.5f, V}, {0.2f, 0.1f, 0.5f, H}, {0.3f, 0.1f, 0.5f, V}},
          kTol),
      (std::vector<Intersection>{{0.3f, 0.2f}}));
  // A vertical stopping 0.004 short of the rule still crosses it; 0.006 short does not.
  EXPECT_EQ(intersections::find_intersections(
                std::vector<Edge>{{0.2f, 0.1f, 0.5f, H}, {0.3f, 0.204f, 0.5f, V}}, kTol)
                .size(),
            1u);
  // This vertical starts at y 0.206, 0.006 below the rule at y 0.2, which is beyond kTol, so there
  // is no crossing.
  EXPECT_TRUE(intersections::find_intersections(
                  std::vector<Edge>{{0.2f, 0.1f, 0.5f, H}, {0.3f, 0.206f, 0.5f, V}}, kTol)
                  .empty());
  // Sorted by y, then x.
  EXPECT_EQ(intersections::find_intersections(full_grid(), kTol),
            (std::vector<Intersection>{{0.1f, 0.1f},
                                       {0.3f, 0.1f},
                                       {0.5f, 0.1f},
                                       {0.1f, 0.2f},
                                       {0.3f, 0.2f},
                                       {0.5f, 0.2f},
                                       {0.1f, 0.3f},
                                       {0.3f, 0.3f},
                                       {0.5f, 0.3f}}));
}

// A budget of 3 steps is too small for the 3 x 3 grid, and the result is empty rather than
// partial. A budget of 100 finds all 9 crossings and is left unexhausted.
TEST(FindIntersections, BudgetStopsTheSearch) {
  WorkBudget budget(3);
  EXPECT_TRUE(intersections::find_intersections(full_grid(), kTol, &budget).empty());
  EXPECT_TRUE(budget.exhausted());
  WorkBudget enough(100);
  EXPECT_EQ(intersections::find_intersections(full_grid(), kTol, &enough).size(), 9u);
  EXPECT_FALSE(enough.exhausted());
}

// Sorted input is 0.100, 0.103, 0.110. The value 0.103 lies within 0.005 of the mean 0.100, giving
// a mean of 0.1015. The value 0.110 lies 0.0085 from that mean, so it starts a new cluster.
TEST(UniquePositions, ClustersOnTheRunningMean) {
  const std::vector<float> got =
      cells::unique_positions(std::vector<float>{0.110f, 0.100f, 0.103f}, kTol);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FLOAT_EQ(got[0], 0.1015f);
  EXPECT_FLOAT_EQ(got[1], 0.110f);
}

// Each case builds cells from its rules and compares them with the expected rectangles, which are
// listed in corner order, rows first.
TEST(ConstructCells, GridsAndMergedCells) {
  struct Case {
    const char* what;
    std::vector<Edge> edges;
    bool relaxed;
    std::vector<CellRect> expected;
  };
  std::vector<Edge> lower_middle = full_grid();
  // With no vertical above y 0.2 at x 0.3, the crossing (0.3, 0.1) is missing. The corner (0.1,
  // 0.1) therefore skips to x 0.5 and yields one merged top cell.
  lower_middle[4] = {0.3f, 0.2f, 0.3f, V};  // middle vertical covers only the lower row
  std::vector<Edge> top_stub = lower_middle;
  // The stub adds the crossing (0.3, 0.1), but the side from y 0.1 to 0.2 at x 0.3 has a gap from
  // 0.12 to 0.2. That rectangle fails, and the search moves on to x 0.5.
  top_stub.push_back({0.3f, 0.1f, 0.12f, V});  // stub: the top-middle crossing exists
  // The four corner crossings exist and the top and bottom rules are whole, but the left and right
  // sides have gaps from y 0.12 to 0.28. Strict mode rejects the rectangle; relaxed mode accepts
  // it on top and bottom alone.
  const std::vector<Edge> corner_stubs = {{0.1f, 0.1f, 0.5f, H},  {0.3f, 0.1f, 0.5f, H},
                                          {0.1f, 0.1f, 0.12f, V}, {0.1f, 0.28f, 0.3f, V},
                                          {0.5f, 0.1f, 0.12f, V}, {0.5f, 0.28f, 0.3f, V}};
  // In the last case, the rule at y 0.3 ends at x 0.3 and the vertical at x 0.5 ends at y 0.2.
  // Only three crossings remain, fewer than construct_cells needs.
  const std::vector<Case> cases = {
      {"3 x 3 crossings, all rules",
       full_grid(),
       false,
       {{0.1f, 0.1f, 0.3f, 0.2f},
        {0.3f, 0.1f, 0.5f, 0.2f},
        {0.1f, 0.2f, 0.3f, 0.3f},
        {0.3f, 0.2f, 0.5f, 0.3f}}},
      {"missing middle rule in the top row",
       lower_middle,
       false,
       {{0.1f, 0.1f, 0.5f, 0.2f}, {0.1f, 0.2f, 0.3f, 0.3f}, {0.3f, 0.2f, 0.5f, 0.3f}}},
      {"stub at the top rule still spans",
       top_stub,
       false,
       {{0.1f, 0.1f, 0.5f, 0.2f}, {0.1f, 0.2f, 0.3f, 0.3f}, {0.3f, 0.2f, 0.5f, 0.3f}}},
      {"corner stubs, strict", corner_stubs, false, {}},
      {"corner stubs, relaxed", corner_stubs, true, {{0.1f, 0.1f, 0.5f, 0.3f}}},
      {"three crossings only",
       {{0.1f, 0.1f, 0.5f, H}, {0.3f, 0.1f, 0.3f, H}, {0.1f, 0.1f, 0.3f, V}, {0.5f, 0.1f, 0.2f, V}},
       false,
       {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cells_of(c.edges, c.relaxed), c.expected) << c.what;
}

TEST(ConstructCells, BudgetRunsOutOnDenseCrossingsWithoutSides) {
  // Short crosses at every grid point: all crossings exist but no side is covered, the worst case
  // of the cell search.
  std::vector<Edge> crosses;
  // Crossing points are 0.02 apart, but each arm reaches only 0.003 from its centre. Every point
  // therefore is a crossing, yet no side between neighbouring points is covered.
  for (int row = 0; row < 40; ++row) {
    for (int col = 0; col < 40; ++col) {
      const float x = 0.05f + 0.02f * static_cast<float>(col);
      const float y = 0.05f + 0.02f * static_cast<float>(row);
      crosses.push_back({y, x - 0.003f, x + 0.003f, H});
      crosses.push_back({x, y - 0.003f, y + 0.003f, V});
    }
  }
  const auto points = intersections::find_intersections(crosses, kTol);
  ASSERT_EQ(points.size(), 1600u);
  // With no rectangle ever accepted, every corner tries every corner pair and rectangle to its
  // right and below. For 1600 points that far exceeds 100 000 steps.
  WorkBudget budget(100'000);
  EXPECT_TRUE(cells::construct_cells(points, crosses, false, kTol, &budget).empty());
  EXPECT_TRUE(budget.exhausted());
}

// At y 0.2 the stretches sort to (0.1, 0.3), (0.303, 0.4), (0.5, 0.6). The first two join because
// 0.3 + 0.005 >= 0.303, giving (0.1, 0.4). The rule at 0.101 maps to position 0.1, the vertical is
// skipped, and the rule at 0.15 lies near no position and is dropped.
TEST(EdgeSpans, JoinedPerPositionAndCoverage) {
  const std::vector<float> positions = {0.1f, 0.2f};
  const cells::EdgeSpans spans = cells::build_edge_spans(positions,
                                                         std::vector<Edge>{{0.2f, 0.5f, 0.6f, H},
                                                                           {0.101f, 0.1f, 0.3f, H},
                                                                           {0.2f, 0.1f, 0.3f, H},
                                                                           {0.2f, 0.303f, 0.4f, H},
                                                                           {0.1f, 0.1f, 0.9f, V},
                                                                           {0.15f, 0.1f, 0.9f, H}},
                                                         H, kTol);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0], (std::vector<std::pair<float, float>>{{0.1f, 0.3f}}));
  EXPECT_EQ(spans[1], (std::vector<std::pair<float, float>>{{0.1f, 0.4f}, {0.5f, 0.6f}}));
  // Endpoints may come in either order; 0.4 and 0.1 are read as the segment 0.1 to 0.4.
  EXPECT_TRUE(cells::spans_cover(spans[1], 0.4f, 0.1f, kTol));
  EXPECT_TRUE(cells::spans_cover(spans[1], 0.5f, 0.6f, kTol));
  // The segment from 0.3 to 0.5 crosses the gap between 0.4 and 0.5, so it is not covered.
  EXPECT_FALSE(cells::spans_cover(spans[1], 0.3f, 0.5f, kTol));
}

}  // namespace
}  // namespace kivo::structure::detectors::table
