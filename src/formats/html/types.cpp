#include "formats/html/types.hpp"

#include <algorithm>

#include "model/number_text.hpp"

namespace kivo::formats::html {
namespace {

// Adds [begin, end) to sorted, disjoint, non-touching intervals, merging what it meets.
void add_interval(ColumnIntervals& intervals, std::uint32_t begin, std::uint32_t end) {
  if (begin >= end)
    return;
  // Cells arrive left to right, so the common case appends or extends the last interval.
  if (intervals.empty() || intervals.back().second < begin) {
    intervals.emplace_back(begin, end);
    return;
  }
  auto first = std::lower_bound(
      intervals.begin(), intervals.end(), begin,
      [](const auto& interval, std::uint32_t value) { return interval.second < value; });
  auto last = first;
  while (last != intervals.end() && last->first <= end) {
    begin = std::min(begin, last->first);
    end = std::max(end, last->second);
    ++last;
  }
  first = intervals.erase(first, last);
  intervals.insert(first, {begin, end});
}

}  // namespace

void TableContext::mark_occupied(std::uint32_t cell_row, std::uint32_t cell_col,
                                 std::uint32_t rowspan, std::uint32_t colspan) {
  const std::uint32_t end_col = model::saturating_add(cell_col, colspan);
  for (std::uint32_t offset = 1; offset < rowspan; ++offset) {
    const std::uint32_t covered_row = model::saturating_add(cell_row, offset);
    if (covered_row == cell_row + offset)  // rows past the last u32 row are never reached
      add_interval(occupied[covered_row], cell_col, end_col);
  }
}

void TableContext::next_free_col() {
  const auto found = occupied.find(row);
  if (found == occupied.end())
    return;
  const ColumnIntervals& intervals = found->second;
  const auto covering = std::upper_bound(
      intervals.begin(), intervals.end(), col,
      [](std::uint32_t value, const auto& interval) { return value < interval.second; });
  // Intervals never touch, so the end of the covering one is free.
  if (covering != intervals.end() && covering->first <= col)
    col = covering->second;
}

std::optional<std::uint32_t> TableContext::spans_pushed_too_far() const {
  const auto found = occupied.find(row);
  if (found == occupied.end() || found->second.empty())
    return std::nullopt;
  const std::uint32_t covered_end = found->second.back().second;
  const std::uint32_t bound =
      std::max(kMinShiftedColumns, model::saturating_add(widest_row, widest_row));
  if (covered_end <= bound)
    return std::nullopt;
  return covered_end;
}

void TableContext::cut_row_spans() {
  occupied.clear();
}

void TableContext::finish_row() {
  widest_row = std::max(widest_row, row_width);
  row_width = 0;
  row = model::saturating_add(row, 1u);
  occupied.erase(occupied.begin(), occupied.lower_bound(row));
}

}  // namespace kivo::formats::html
