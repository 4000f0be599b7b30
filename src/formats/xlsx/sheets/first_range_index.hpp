#pragma once
// Which of a list of cell ranges, the first in list order, holds a cell: answered in logarithmic
// time however many of the ranges overlap there (a sheet may lay thousands of links over one cell).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kivo::formats::xlsx::sheets {

// An inclusive range of rows and columns, top-left first.
struct CellRange {
  uint32_t first_row = 0;
  uint32_t first_col = 0;
  uint32_t last_row = 0;
  uint32_t last_col = 0;
};

class FirstRangeIndex {
 public:
  FirstRangeIndex() = default;
  // Indexes `ranges`; a range whose last row or column lies before its first holds no cell.
  explicit FirstRangeIndex(std::span<const CellRange> ranges);

  // The smallest index of a range holding the cell, none when no range does.
  std::optional<size_t> first_holding(uint32_t row, uint32_t col) const;

 private:
  // Rows are cut into bands at every first row and every row after a last row; a tree over the
  // bands gives each range to the few nodes whose bands together make its rows. Each node keeps,
  // for its columns cut the same way, the first range its own ranges give each column piece.
  std::vector<uint64_t> band_starts_;
  size_t leaves_ = 0;                   // bands rounded up to a power of two
  std::vector<uint32_t> node_begin_;    // per node (heap order, root 1): its pieces in the lists
  std::vector<uint64_t> piece_starts_;  // first column of each piece
  std::vector<uint32_t> piece_first_;   // first range of each piece, kNone for none
};

}  // namespace kivo::formats::xlsx::sheets
