/*
 * Table tests of snap_same_row and col_resolve::resolve_cols that compare whole output vectors, so
 * exact float means and resolved columns are checked.
 */
#include "output/row_cluster.hpp"
#include "output/col_resolve.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace kivo::output {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SnapSameRow, Clusters) {
  struct Case {
    const char* name;
    std::vector<float> in;
    std::vector<float> want;
  };
  // 0.45f - 0.0f equals kSameRowSpan exactly, so the inclusive test joins it, while 0.46f opens a
  // second cluster.
  const Case kCases[] = {
      {"empty", {}, {}},
      {"single", {3.0f}, {3.0f}},
      {"threshold inclusive", {0.0f, 0.45f}, {0.225f, 0.225f}},
      {"just above threshold", {0.0f, 0.46f}, {0.0f, 0.46f}},
      {"anchor stays the first member", {1.0f, 1.25f, 1.5f}, {1.125f, 1.125f, 1.5f}},
      {"input order kept", {2.0f, 0.0f, 2.1f}, {(2.0f + 2.1f) / 2.0f, 0.0f, (2.0f + 2.1f) / 2.0f}},
      {"two infinities stay apart", {kInf, kInf}, {kInf, kInf}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(row_cluster::snap_same_row(c.in), c.want) << c.name;
  }
}

TEST(SnapSameRow, NanIsIsolatedAndLeavesFiniteClustersAlone) {
  const std::vector<float> in = {1.0f, kNan, 1.2f, 5.0f};
  const std::vector<float> out = row_cluster::snap_same_row(in);
  ASSERT_EQ(out.size(), 4u);
  // FLOAT_EQ, since (1.0f + 1.2f) / 2 need not be exactly 1.1f; the NaN's difference fails the
  // span test, so it stays alone.
  EXPECT_FLOAT_EQ(out[0], 1.1f);
  EXPECT_TRUE(std::isnan(out[1]));
  EXPECT_FLOAT_EQ(out[2], 1.1f);
  EXPECT_EQ(out[3], 5.0f);
}

TEST(ResolveCols, KeepsOneBlankBetweenNeighbours) {
  struct Case {
    const char* name;
    std::vector<std::size_t> rows, desired, widths, want;
  };
  // Each case gives grid row, desired column and width per text, and want holds the resolved
  // columns. In the first, a width-3 text at column 5 ends at 7, so the next starts after one
  // blank at 9.
  const Case kCases[] = {
      {"same desired column, higher index goes right", {0, 0}, {5, 5}, {3, 2}, {5, 9}},
      {"sorted by desired column first", {0, 0}, {10, 2}, {4, 4}, {10, 2}},
      {"width zero still leaves a blank", {0, 0}, {3, 3}, {0, 1}, {3, 4}},
      {"rows are independent", {0, 1}, {5, 5}, {3, 2}, {5, 5}},
      {"chain pushes", {2, 2, 2}, {0, 1, 2}, {3, 3, 3}, {0, 4, 8}},
      {"empty", {}, {}, {}, {}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(col_resolve::resolve_cols(c.rows, c.desired, c.widths), c.want) << c.name;
  }
}

}  // namespace
}  // namespace kivo::output
