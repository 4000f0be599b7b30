/*
 * Places texts that share a grid row from left to right without overlap. Items are sorted by row,
 * then desired column, then index. One pass then pushes each item right, past the end of its left
 * neighbour.
 */
#include "output/col_resolve.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <numeric>

namespace kivo::output::col_resolve {
namespace {

// Clamps at the largest size_t instead of wrapping, so a huge column or width cannot make a later
// item land left of its neighbour.
std::size_t saturating_add(std::size_t a, std::size_t b) {
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max()
                                                         : a + b;
}

}  // namespace

std::vector<std::size_t> resolve_cols(std::span<const std::size_t> rows,
                                      std::span<const std::size_t> desired,
                                      std::span<const std::size_t> widths) {
  assert(rows.size() == desired.size() && rows.size() == widths.size());
  std::vector<std::size_t> out(desired.begin(), desired.end());
  std::vector<std::uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  // One sort groups the rows and orders each row by desired column, then item index: a total order.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (rows[a] != rows[b])
      return rows[a] < rows[b];
    if (desired[a] != desired[b])
      return desired[a] < desired[b];
    return a < b;
  });
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < order.size(); ++pos) {
    const std::uint32_t idx = order[pos];
    // Only items after the first in a row are checked; the first item keeps its desired column.
    // Example: an item of width 3 at desired 0 sets end to 3. A next item desired at 2 then starts
    // at max(2, 4) = 4, leaving column 3 blank.
    if (pos > 0 && rows[order[pos - 1]] == rows[idx])
      out[idx] = std::max(desired[idx], saturating_add(end, 1));
    // end is one past the last column used, taken from the resolved start, so each push carries
    // along the rest of the row.
    end = saturating_add(out[idx], widths[idx]);
  }
  return out;
}

}  // namespace kivo::output::col_resolve
