/*
 * Tests the reading-order functions: how order_boxes chooses a strategy, column cutting, the
 * unchanged result for zero or one box, and tie-breaking by (y, x) position. A randomized test
 * also compares order_by_weighted_distance with a literal chain that scores every remaining box.
 * Each box is a single line of one span, and results are compared as concatenated texts or
 * position lists.
 */
#include "structure/layout/textbox/ordering.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::layout::textbox {
namespace {

using testing::box;

TextBox text_box(std::string text, model::BoundingBox bbox) {
  TextSpan span;
  span.text = std::move(text);
  span.bbox = bbox;
  return TextBox::from_lines({TextLine::from_spans({span})});
}

std::string texts(const std::vector<TextBox>& boxes) {
  std::string out;
  for (const TextBox& each : boxes)
    out += each.text();
  return out;
}

// Sets only ordering_weight; every other setting keeps its default.
LayoutSettings with_weight(std::optional<float> weight) {
  LayoutSettings settings;
  settings.ordering_weight = weight;
  return settings;
}

TEST(TextBoxOrdering, OrdersPagesByStrategy) {
  // A, B, C share one column; by whitespace alone C fits under A better than the wide, thin B.
  const std::vector<TextBox> column = {text_box("C", box(0.0f, 0.14f, 0.5f, 0.1f)),
                                       text_box("A", box(0.0f, 0.0f, 0.5f, 0.1f)),
                                       text_box("B", box(0.4f, 0.11f, 0.6f, 0.02f))};
  struct Case {
    const char* name;
    std::vector<TextBox> boxes;
    std::optional<float> weight;
    std::string want;
  };
  // Weight 0.5 from A: B scores 0.5 x 0.068 + 0.5 x 0.07 = 0.069 and C scores 0.5 x 0.02 + 0.5 x
  // 0.14 = 0.08, so B follows A. With whitespace alone, C's 0.02 beats B's 0.068, giving ACB.
  const Case cases[] = {
      {"left column first although the right box is higher",
       {text_box("R", box(0.6f, 0.1f, 0.3f, 0.05f)), text_box("L", box(0.1f, 0.5f, 0.3f, 0.05f))},
       0.5f,
       "LR"},
      {"a gap under 5 % of the width makes no column",
       {text_box("R", box(0.44f, 0.1f, 0.56f, 0.05f)), text_box("L", box(0.0f, 0.5f, 0.4f, 0.05f))},
       0.5f,
       "RL"},
      {"a box inside a wider box's span keeps the wider end",
       {text_box("B", box(0.0f, 0.5f, 0.6f, 0.05f)), text_box("A", box(0.1f, 0.1f, 0.1f, 0.05f)),
        text_box("D", box(0.45f, 0.3f, 0.15f, 0.05f)),
        text_box("C", box(0.7f, 0.05f, 0.3f, 0.05f))},
       0.5f,
       "ADBC"},
      {"zero width everywhere is one column",
       {text_box("b", box(0.3f, 0.5f, 0.0f, 0.05f)), text_box("a", box(0.3f, 0.1f, 0.0f, 0.05f))},
       0.5f,
       "ab"},
      {"three stacked boxes come top to bottom",
       {text_box("3", box(0.1f, 0.5f, 0.5f, 0.1f)), text_box("1", box(0.1f, 0.1f, 0.5f, 0.1f)),
        text_box("2", box(0.1f, 0.3f, 0.5f, 0.1f))},
       0.5f,
       "123"},
      {"weight absent sorts by y then x",
       {text_box("R", box(0.6f, 0.1f, 0.3f, 0.05f)), text_box("L", box(0.1f, 0.1f, 0.3f, 0.05f)),
        text_box("T", box(0.6f, 0.05f, 0.3f, 0.05f))},
       std::nullopt,
       "TLR"},
      {"weight 0.5 chains by whitespace and distance", column, 0.5f, "ABC"},
      {"weight 1 sorts each column without chaining", column, 1.0f, "ABC"},
      {"weight -1 chains the page by whitespace alone", column, -1.0f, "ACB"},
      {"a NaN weight chains by whitespace alone", column, NAN, "ACB"},
  };
  // In the first case the boxes cover 0.1 to 0.4 and 0.6 to 0.9, giving a separator at 0.5. In the
  // wider-box case, B's span of 0 to 0.6 absorbs A and D, and C from 0.7 forms the second column.
  for (const Case& c : cases)
    EXPECT_EQ(texts(order_boxes(c.boxes, with_weight(c.weight))), c.want) << c.name;
}

TEST(TextBoxOrdering, FewerThanTwoBoxesComeBackUnchanged) {
  std::vector<TextBox> one = {text_box("only", box(0.5f, 0.5f, 0.1f, 0.1f))};
  EXPECT_EQ(texts(order_boxes(one, LayoutSettings{})), "only");
  EXPECT_EQ(texts(order_by_columns(one, LayoutSettings{})), "only");
  const std::size_t position[] = {0};
  EXPECT_EQ(order_by_weighted_distance(position, one, 0.5f), std::vector<std::size_t>{0});
  EXPECT_TRUE(order_boxes({}, LayoutSettings{}).empty());
}

TEST(TextBoxOrdering, EqualScoresGoToTheBoxFirstInReadingPosition) {
  // B and C lie symmetrically below S (binary-exact positions, so the scores are equal); B is
  // further left, so it comes first whatever the input order.
  const std::vector<TextBox> boxes = {text_box("C", box(0.75f, 0.25f, 0.125f, 0.125f)),
                                      text_box("B", box(0.125f, 0.25f, 0.125f, 0.125f)),
                                      text_box("S", box(0.375f, 0.0f, 0.25f, 0.125f))};
  // Each of B and C leaves 0.140625 of whitespace against S, at equal centre distance. Weight 0.5
  // takes the pruned path and weight 0 the full scan, so both paths' tie rules are checked.
  const std::size_t positions[] = {0, 1, 2};
  EXPECT_EQ(order_by_weighted_distance(positions, boxes, 0.5f),
            (std::vector<std::size_t>{2, 1, 0}));
  EXPECT_EQ(order_by_weighted_distance(positions, boxes, 0.0f),
            (std::vector<std::size_t>{2, 1, 0}));
}

// The chain rule applied literally: score every remaining box at every step.
std::vector<std::size_t> literal_chain(std::vector<std::size_t> remaining,
                                       const std::vector<TextBox>& boxes, float weight) {
  // Sorts with plain float comparisons, which the finite coordinates generated here allow.
  std::stable_sort(remaining.begin(), remaining.end(), [&](std::size_t a, std::size_t b) {
    const auto& p = boxes[a].bbox;
    const auto& q = boxes[b].bbox;
    return p.y < q.y || (p.y == q.y && p.x < q.x);
  });
  std::vector<std::size_t> chain{remaining.front()};
  remaining.erase(remaining.begin());
  while (!remaining.empty()) {
    const model::BoundingBox& c = boxes[chain.back()].bbox;
    std::size_t best = 0;
    // Strict < keeps the first of equal scores, and remaining stays in (y, x) order through the
    // erases, so ties go to the earliest box as in the implementation.
    float best_score = INFINITY;
    for (std::size_t slot = 0; slot < remaining.size(); ++slot) {
      const model::BoundingBox& o = boxes[remaining[slot]].bbox;
      const float width = std::max(c.x + c.width, o.x + o.width) - std::min(c.x, o.x);
      const float height = std::max(c.y + c.height, o.y + o.height) - std::min(c.y, o.y);
      float whitespace = width * height - c.width * c.height - o.width * o.height;
      // Written with ! so that a NaN whitespace, like a negative one, becomes 0.
      if (!(whitespace >= 0.0f))
        whitespace = 0.0f;
      const float vertical = std::fabs((c.y + c.height / 2) - (o.y + o.height / 2));
      const float score = (1.0f - weight) * whitespace + weight * vertical;
      if (score < best_score) {
        best_score = score;
        best = slot;
      }
    }
    chain.push_back(remaining[best]);
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(best));
  }
  return chain;
}

TEST(TextBoxOrdering, ChainMatchesScoringEveryRemainingBox) {
  // A fixed seed makes any failing round repeat exactly.
  std::mt19937 random_state(20240611);  // fixed random state
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int round = 0; round < 40; ++round) {
    std::vector<TextBox> boxes;
    // Page sizes run from 2 to 197 boxes over the 40 rounds.
    const int count = 2 + round * 5;
    for (int idx = 0; idx < count; ++idx) {
      // Coarse positions make equal scores common, so tie-breaking is exercised too.
      const float x = std::round(unit(random_state) * 8.0f) / 10.0f;
      const float y = std::round(unit(random_state) * 20.0f) / 25.0f;
      // x falls on tenths from 0 to 0.8, y on multiples of 0.04 up to 0.8, widths between 0.1 and
      // 0.3, and heights on hundredths up to 0.04, zero included.
      boxes.push_back(
          text_box(std::to_string(idx), box(x, y, 0.1f + unit(random_state) / 5.0f,
                                            std::round(unit(random_state) * 4.0f) / 100.0f)));
    }
    std::vector<std::size_t> all(boxes.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    // Weights 0.5, 0.2 and 0.9 go through the pruned chain and 0 through the full scan.
    for (float weight : {0.5f, 0.2f, 0.9f, 0.0f})
      ASSERT_EQ(order_by_weighted_distance(all, boxes, weight), literal_chain(all, boxes, weight))
          << "round " << round << " weight " << weight;
  }
}

}  // namespace
}  // namespace kivo::structure::layout::textbox
