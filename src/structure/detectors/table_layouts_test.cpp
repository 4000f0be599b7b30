/*
 * Tests TableLayouts on three things: which head rows find a stored layout, that a repeated layout
 * replaces the older one, and that only the most recent kMaxLayouts are kept. The layout builder
 * fixes the columns, so a found layout's first column shows which record matched.
 */
#include "structure/detectors/table_layouts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kivo::structure::detectors {
namespace {

constexpr float kTolerance = 0.01f;

// Two columns ending at 0.9; `first_column` is the marker the tests read back.
TableLayout layout(std::vector<std::string> heads, std::vector<float> lefts, float first_column) {
  return TableLayout{std::move(heads), std::move(lefts), {first_column, 0.5f, 0.9f}, {true, true}};
}

TEST(TableLayouts, FindsAHeadRowOnlyWithItsTextsAtItsEdges) {
  TableLayouts layouts;
  layouts.add(layout({"LINE", "DESCRIPTION"}, {0.1f, 0.5f}, 0.09f), kTolerance);
  struct Case {
    std::vector<std::string_view> heads;
    std::vector<float> lefts;
    bool found;
  };
  // Second case: offsets 0.005 and 0.005 lie within 0.01. Third case: 0.53 is 0.03 off, beyond the
  // tolerance.
  const Case cases[] = {
      {{"LINE", "DESCRIPTION"}, {0.1f, 0.5f}, true},
      {{"LINE", "DESCRIPTION"}, {0.105f, 0.495f}, true},
      {{"LINE", "DESCRIPTION"}, {0.1f, 0.53f}, false},  // a head moved
      {{"LINE", "VALIDITY"}, {0.1f, 0.5f}, false},      // another text
      {{"DESCRIPTION", "LINE"}, {0.1f, 0.5f}, false},   // other order
      {{"LINE"}, {0.1f}, false},                        // one text heads no layout
      {{"LINE", "DESCRIPTION", "X"}, {0.1f, 0.5f, 0.7f}, false},
  };
  for (const Case& c : cases) {
    const TableLayout* found = layouts.find(c.heads, c.lefts, kTolerance);
    EXPECT_EQ(found != nullptr, c.found) << c.heads.size() << " heads at " << c.lefts.back();
    if (found != nullptr) {
      EXPECT_FLOAT_EQ(found->columns.front(), 0.09f);
    }
  }
}

TEST(TableLayouts, ALayoutSeenAgainReplacesTheOlderOne) {
  TableLayouts layouts;
  layouts.add(layout({"A", "B"}, {0.1f, 0.5f}, 0.09f), kTolerance);
  // 0.102 is within 0.01 of 0.1, so this add erases the first record; find then returns 0.08.
  layouts.add(layout({"A", "B"}, {0.102f, 0.5f}, 0.08f), kTolerance);
  const std::vector<std::string_view> heads{"A", "B"};
  const std::vector<float> lefts{0.1f, 0.5f};
  const TableLayout* found = layouts.find(heads, lefts, kTolerance);
  ASSERT_NE(found, nullptr);
  EXPECT_FLOAT_EQ(found->columns.front(), 0.08f);
}

TEST(TableLayouts, KeepsTheMostRecentLayouts) {
  TableLayouts layouts;
  // kMaxLayouts + 1 = 17 adds with distinct second heads, so the last add evicts the one headed
  // "0".
  for (std::size_t idx = 0; idx <= TableLayouts::kMaxLayouts; ++idx)
    layouts.add(layout({"A", std::to_string(idx)}, {0.1f, 0.5f}, 0.09f), kTolerance);
  const std::vector<float> lefts{0.1f, 0.5f};
  // Kept as strings because the string_view vectors below point into them.
  const std::string oldest = "0";
  const std::string newest = std::to_string(TableLayouts::kMaxLayouts);
  EXPECT_EQ(layouts.find(std::vector<std::string_view>{"A", oldest}, lefts, kTolerance), nullptr);
  EXPECT_NE(layouts.find(std::vector<std::string_view>{"A", newest}, lefts, kTolerance), nullptr);
}

}  // namespace
}  // namespace kivo::structure::detectors
