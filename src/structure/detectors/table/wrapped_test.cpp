/*
 * Checks continues_heads on pairs of lines, each given as the extents of its texts, with the gap
 * between the lines and a line height. The expected answer says whether the lower line goes on the
 * heads above it or starts a row of its own.
 */
#include "structure/detectors/table/wrapped.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kivo::structure::detectors::table::wrapped {
namespace {

// One line height shared by every case; the blank-line case sets its gap to twice this.
constexpr float kHeight = 0.012f;

TEST(WrappedHeads, LinesOfHeadsGoOnOrStartARow) {
  // `upper` and `lower` are the two lines' text extents; `continues` is the answer expected from
  // continues_heads.
  struct Case {
    const char* what;
    std::vector<Extent> upper;
    std::vector<Extent> lower;
    float gap;
    bool continues;
  };
  const std::vector<Case> cases = {
      {"heads set from the top: each text of the lower line under a head",
       {{0.30f, 0.40f}, {0.45f, 0.55f}, {0.62f, 0.70f}}, {{0.32f, 0.38f}, {0.45f, 0.56f}}, 0.001f,
       true},
      {"heads set from the bottom: each head of the upper line over a text",
       {{0.60f, 0.70f}}, {{0.10f, 0.20f}, {0.30f, 0.40f}, {0.58f, 0.70f}}, 0.001f, true},
      {"a group label's line over heads of columns it does not reach",
       {{0.05f, 0.15f}, {0.42f, 0.58f}}, {{0.30f, 0.40f}, {0.45f, 0.55f}, {0.62f, 0.70f}}, 0.001f,
       false},
      {"a group label over the heads of two columns", {{0.30f, 0.55f}},
       {{0.30f, 0.38f}, {0.47f, 0.55f}}, 0.001f, false},
      {"a head over two words of one head set a word space apart", {{0.30f, 0.42f}},
       {{0.30f, 0.35f}, {0.355f, 0.42f}}, 0.001f, true},
      {"a line a blank line under the heads", {{0.30f, 0.40f}}, {{0.32f, 0.38f}}, 2.0f * kHeight,
       false},
      {"no line above", {}, {{0.32f, 0.38f}}, 0.001f, false},
  };
  // The case's description goes into the failure message, so a failing case names itself.
  for (const Case& c : cases)
    EXPECT_EQ(continues_heads(c.upper, c.lower, c.gap, kHeight), c.continues) << c.what;
}

}  // namespace
}  // namespace kivo::structure::detectors::table::wrapped
