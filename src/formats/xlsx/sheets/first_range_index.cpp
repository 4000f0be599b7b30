/*
 * Finds, for a cell, the lowest-indexed range that holds it, using a segment tree over row bands
 * in which each node stores a column partition. The constructor cuts the rows at every range's
 * first row and one past its last, then spreads each range over the few tree nodes that cover its
 * rows. PiecePainter splits each node's columns into pieces labelled with the lowest index among
 * that node's ranges. first_holding walks from the row's leaf to the root, finds the column's
 * piece in each node, and keeps the smallest index.
 */
#include "formats/xlsx/sheets/first_range_index.hpp"

#include <algorithm>
#include <bit>
#include <limits>

namespace kivo::formats::xlsx::sheets {

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// A range whose first row or column lies past its last holds no cell and is left out of the index.
bool holds_cells(const CellRange& range) {
  return range.first_row <= range.last_row && range.first_col <= range.last_col;
}

size_t position_of(const std::vector<uint64_t>& starts, uint64_t value) {
  return static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), value) - starts.begin());
}

// Cuts one node's columns into pieces, each taking the first of the node's ranges (given in index
// order) that covers it; every column slot is given once, so the work is linear in the ranges.
class PiecePainter {
 public:
  // Example: range 0 over columns 2-5 and range 1 over columns 0-3 give cuts {0, 2, 4, 6}. Range 0
  // paints slots [2, 4) and [4, 6), and range 1 then paints only [0, 2), so the pieces start at
  // {0, 2, 6} with firsts {1, 0, none}.
  void paint(std::span<const CellRange> ranges, std::span<const uint32_t> indices,
             std::vector<uint64_t>& piece_starts, std::vector<uint32_t>& piece_first) {
    cuts_.clear();
    for (uint32_t idx : indices) {
      cuts_.push_back(ranges[idx].first_col);
      // One past the last column is held in 64 bits, so a range ending at the largest uint32_t
      // column does not wrap to 0.
      cuts_.push_back(uint64_t{ranges[idx].last_col} + 1);
    }
    std::sort(cuts_.begin(), cuts_.end());
    cuts_.erase(std::unique(cuts_.begin(), cuts_.end()), cuts_.end());
    const size_t slots = cuts_.size() - 1;
    first_.assign(slots, kNone);
    // The extra last entry points at itself and is the sentinel where the search stops once every
    // slot is painted.
    next_free_.resize(slots + 1);
    for (size_t slot = 0; slot <= slots; ++slot)
      next_free_[slot] = static_cast<uint32_t>(slot);
    // Ranges arrive in increasing index order, so the first to reach a slot is the lowest; a
    // painted slot is pointed at the next one so later ranges skip it.
    for (uint32_t idx : indices) {
      const size_t end = position_of(cuts_, uint64_t{ranges[idx].last_col} + 1);
      for (size_t slot = free_from(position_of(cuts_, ranges[idx].first_col)); slot < end;
           slot = free_from(slot + 1)) {
        first_[slot] = idx;
        next_free_[slot] = static_cast<uint32_t>(slot + 1);
      }
    }
    // Adjacent slots with the same first range merge into one piece, and slots that no range
    // covers keep kNone.
    for (size_t slot = 0; slot < slots; ++slot) {
      if (slot == 0 || first_[slot] != first_[slot - 1]) {
        piece_starts.push_back(cuts_[slot]);
        piece_first.push_back(first_[slot]);
      }
    }
    // A closing kNone piece, so a column at or past the last cut finds no range.
    piece_starts.push_back(cuts_.back());
    piece_first.push_back(kNone);
  }

 private:
  // The first slot at or after `slot` not painted yet (slots() when none), halving paths as it goes.
  size_t free_from(size_t slot) {
    while (next_free_[slot] != slot) {
      next_free_[slot] = next_free_[next_free_[slot]];
      slot = next_free_[slot];
    }
    return slot;
  }

  std::vector<uint64_t> cuts_;
  std::vector<uint32_t> first_;
  std::vector<uint32_t> next_free_;
};

}  // namespace

FirstRangeIndex::FirstRangeIndex(std::span<const CellRange> ranges) {
  for (const CellRange& range : ranges) {
    if (!holds_cells(range))
      continue;
    band_starts_.push_back(range.first_row);
    // Band i holds rows [band_starts_[i], band_starts_[i + 1]). Every range starts and ends on
    // band edges, so each band lies wholly inside or wholly outside each range.
    band_starts_.push_back(uint64_t{range.last_row} + 1);
  }
  std::sort(band_starts_.begin(), band_starts_.end());
  band_starts_.erase(std::unique(band_starts_.begin(), band_starts_.end()), band_starts_.end());
  // Fewer than two boundaries means no range holds a cell, and with the band list empty,
  // first_holding finds no band and returns nothing.
  if (band_starts_.size() < 2) {
    band_starts_.clear();
    return;
  }
  // The bands are padded to a power of two and stored heap-style: node n has children 2n and 2n +
  // 1, and the leaves run from leaves_ to 2 * leaves_ - 1.
  leaves_ = std::bit_ceil(band_starts_.size() - 1);

  // Each range goes to the nodes that together make its bands (at most two a tree level), listed
  // node by node with the ranges of a node in index order.
  std::vector<std::pair<uint32_t, uint32_t>> assigned;  // (node, range)
  for (size_t idx = 0; idx < ranges.size(); ++idx) {
    if (!holds_cells(ranges[idx]))
      continue;
    // Example: with bands at {0, 1, 2, 3} (leaves_ = 4), a range over rows 1-2 gives low = 5 and
    // high = 7. Both are odd, so nodes 5 and 6 take the range, and the loop ends at low = high =
    // 3.
    size_t low = position_of(band_starts_, ranges[idx].first_row) + leaves_;
    size_t high = position_of(band_starts_, uint64_t{ranges[idx].last_row} + 1) + leaves_;
    for (; low < high; low >>= 1, high >>= 1) {
      if (low & 1)
        assigned.emplace_back(static_cast<uint32_t>(low++), static_cast<uint32_t>(idx));
      if (high & 1)
        assigned.emplace_back(static_cast<uint32_t>(--high), static_cast<uint32_t>(idx));
    }
  }
  // The sort is stable, so within a node the ranges stay in increasing index order, which
  // PiecePainter relies on.
  std::stable_sort(assigned.begin(), assigned.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });

  // One entry past the last node, so node_begin_[node + 1] bounds every node's pieces; a node with
  // no range gets an empty span.
  node_begin_.assign(2 * leaves_ + 1, 0);
  PiecePainter painter;
  std::vector<uint32_t> node_ranges;
  size_t at = 0;
  for (size_t node = 1; node < 2 * leaves_; ++node) {
    node_begin_[node] = static_cast<uint32_t>(piece_starts_.size());
    node_ranges.clear();
    for (; at < assigned.size() && assigned[at].first == node; ++at)
      node_ranges.push_back(assigned[at].second);
    if (!node_ranges.empty())
      painter.paint(ranges, node_ranges, piece_starts_, piece_first_);
  }
  node_begin_[2 * leaves_] = static_cast<uint32_t>(piece_starts_.size());
}

std::optional<size_t> FirstRangeIndex::first_holding(uint32_t row, uint32_t col) const {
  if (leaves_ == 0)
    return std::nullopt;
  const auto after = std::upper_bound(band_starts_.begin(), band_starts_.end(), uint64_t{row});
  // A row before the first boundary, or at or after the last, lies in no band.
  if (after == band_starts_.begin() || after == band_starts_.end())
    return std::nullopt;
  uint32_t first = kNone;
  // Each range on a node of the leaf-to-root path holds every row of this band, so only the column
  // decides. Example: with range 0 over rows 0-1 and range 1 over rows 1-2, row 1 meets range 1 at
  // leaf 5 and range 0 at node 2, and for column 3 in both ranges the answer is 0.
  for (size_t node = static_cast<size_t>(after - band_starts_.begin()) - 1 + leaves_; node >= 1;
       node >>= 1) {
    const auto begin = piece_starts_.begin() + node_begin_[node];
    const auto end = piece_starts_.begin() + node_begin_[node + 1];
    // upper_bound finds the first piece starting after the column, and the piece before it holds
    // the column. When that piece is a gap or the closing piece, it holds kNone and first stays
    // unchanged.
    const auto piece = std::upper_bound(begin, end, uint64_t{col});
    if (piece != begin)
      first = std::min(first, piece_first_[static_cast<size_t>(piece - piece_starts_.begin()) - 1]);
  }
  return first == kNone ? std::nullopt : std::optional<size_t>(first);
}

}  // namespace kivo::formats::xlsx::sheets
