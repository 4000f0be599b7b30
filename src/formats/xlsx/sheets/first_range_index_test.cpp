/*
 * Checks FirstRangeIndex against a plain linear scan: random small sheets compared cell by cell,
 * ranges reaching the largest 32-bit coordinates, empty and cellless inputs, and a large pile of
 * identical ranges over one area.
 */
#include "formats/xlsx/sheets/first_range_index.hpp"

#include <gtest/gtest.h>

#include <random>

namespace kivo::formats::xlsx::sheets {
namespace {

// Reference answer: tests every range in list order and returns the first index holding the cell,
// so a range whose last row or column lies before its first never matches.
std::optional<size_t> first_by_scan(const std::vector<CellRange>& ranges, uint32_t row,
                                    uint32_t col) {
  for (size_t idx = 0; idx < ranges.size(); ++idx) {
    const CellRange& range = ranges[idx];
    if (range.first_row <= row && row <= range.last_row && range.first_col <= col &&
        col <= range.last_col)
      return idx;
  }
  return std::nullopt;
}

TEST(FirstRangeIndex, AgreesWithAScanOverEveryRange) {
  // A fixed seed gives the same ranges on every run, so a failing round and cell can be reproduced
  // from the message.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    std::uniform_int_distribution<uint32_t> coordinate(0, 12);
    std::vector<CellRange> ranges(1 + random() % 30);
    for (CellRange& range : ranges) {
      // Mostly proper ranges, now and then one whose end lies before its start (no cell).
      range = {coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
      // Roughly seven draws in eight get their corners ordered with min and max; the rest keep the
      // raw draw, which may put last before first.
      if (random() % 8 != 0) {
        range = {std::min(range.first_row, range.last_row), std::min(range.first_col, range.last_col),
                 std::max(range.first_row, range.last_row), std::max(range.first_col, range.last_col)};
      }
    }
    const FirstRangeIndex index(ranges);
    // Queries run to 14, past the largest drawn coordinate 12, so cells outside every range are
    // compared too.
    for (uint32_t row = 0; row <= 14; ++row) {
      for (uint32_t col = 0; col <= 14; ++col)
        ASSERT_EQ(index.first_holding(row, col), first_by_scan(ranges, row, col))
            << "round " << round << " at " << row << "," << col;
    }
  }
}

TEST(FirstRangeIndex, SheetEdgesAndNoRanges) {
  constexpr uint32_t kLast = UINT32_MAX;
  // Range 0 lies inside range 1, which reaches UINT32_MAX in both directions; the row after that
  // last row does not fit in 32 bits.
  const FirstRangeIndex whole({{CellRange{5, 5, 6, 6}, CellRange{0, 0, kLast, kLast}}});
  EXPECT_EQ(whole.first_holding(kLast, kLast), 1u);
  // (5,6) lies in both ranges, and the lower index 0 wins over the whole-sheet range.
  EXPECT_EQ(whole.first_holding(5, 6), 0u);
  EXPECT_EQ(whole.first_holding(0, 0), 1u);
  EXPECT_EQ(FirstRangeIndex().first_holding(0, 0), std::nullopt);
  // {3,3,2,2} has its last row and column before its first, so even its corner cell (2,2) gives
  // none.
  EXPECT_EQ(FirstRangeIndex(std::vector<CellRange>{{3, 3, 2, 2}}).first_holding(2, 2), std::nullopt);
}

TEST(FirstRangeIndex, ManyRangesOverEveryCellCostLittle) {
  // 200,000 ranges over the whole sheet: each cell's answer is the first, found at once.
  const std::vector<CellRange> ranges(200'000, CellRange{0, 0, 1'048'575, 16'383});
  const FirstRangeIndex index(ranges);
  for (uint32_t row = 0; row < 200; ++row) {
    for (uint32_t col = 0; col < 200; ++col)
      ASSERT_EQ(index.first_holding(row, col), 0u);
  }
  // One row past last_row 1,048,575 lies in no range.
  EXPECT_EQ(index.first_holding(1'048'576, 0), std::nullopt);
}

}  // namespace
}  // namespace kivo::formats::xlsx::sheets
