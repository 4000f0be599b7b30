/*
 * Tests mostly_word_runs on small candidates built from placed texts: runs of words set flush
 * right with ragged starts stop counting as running text, while flush-left runs, justified runs
 * and too few flush runs still count. Each case lists its texts with their grid columns and the
 * outcome it expects.
 */
#include "structure/detectors/table/prose.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::prose {
namespace {

using structure::testing::box;
using structure::testing::text;

// One text placed in a grid column: its content, left edge and width.
struct Placed {
  std::string content;
  float x;
  float width;
  std::uint32_t col;
};

// Gives each text its own row and stacks the boxes 0.02 apart from 0.1 down, so only the
// horizontal edges and the columns decide the outcome; each hint's index is its primitive's index.
bool word_runs(const std::vector<Placed>& placed) {
  std::vector<model::Primitive> primitives;
  std::vector<DetectedHint> hints;
  for (std::size_t idx = 0; idx < placed.size(); ++idx) {
    const Placed& one = placed[idx];
    primitives.push_back(text(one.content, box(one.x, 0.1f + 0.02f * idx, one.width, 0.012f)));
    const auto row = static_cast<std::uint32_t>(idx);
    hints.push_back({model::SemanticHint::from_heuristic(
                         model::HintKind::TableCell{row, one.col, 1, 1}, 0.85f, "test"),
                     idx, 0});
  }
  return mostly_word_runs(hints, primitives);
}

TEST(MostlyWordRuns, RunsSetFlushRightWithRaggedStartsAreCells) {
  const std::string run = "with an annual growth rate of";
  struct Case {
    std::string name;
    std::vector<Placed> placed;
    bool runs;
  };
  // In the first case three of four texts are runs, and 3 >= 0.5 * 4. In the second, column 1 ends
  // at 0.9 three times with its left edges spread over 0.1, so its runs drop out and none of the
  // six texts count.
  const std::vector<Case> cases = {
      {"lines of a column of running text",
       {{run + " one", 0.1f, 0.3f, 0},
        {run + " two", 0.1f, 0.31f, 0},
        {run + " six", 0.1f, 0.29f, 0},
        {"short", 0.5f, 0.05f, 1}},
       true},
      {"descriptions flush right beside labels",
       {{run + " one", 0.6f, 0.3f, 1},
        {run + " three", 0.55f, 0.35f, 1},
        {"rate of " + run, 0.5f, 0.4f, 1},
        {"Population", 0.1f, 0.1f, 0},
        {"Income", 0.1f, 0.07f, 0},
        {"Inflation", 0.1f, 0.09f, 0}},
       false},
      // Justified lines end together but start together too: running text.
      {"justified lines",
       {{run + " one", 0.5f, 0.4f, 1},
        {run + " two", 0.5f, 0.4f, 1},
        {run + " six", 0.5f, 0.4f, 1},
        {"Income", 0.1f, 0.07f, 0}},
       true},
      // Two flush texts are too few to make a column.
      {"two runs ending together",
       {{run + " one", 0.6f, 0.3f, 1}, {run + " three", 0.5f, 0.4f, 1}, {"Income", 0.1f, 0.07f, 0}},
       true},
  };
  for (const Case& test_case : cases)
    EXPECT_EQ(word_runs(test_case.placed), test_case.runs) << test_case.name;
}

}  // namespace
}  // namespace kivo::structure::detectors::table::prose
