/*
 * Groups cell rectangles into tables. Union-find joins cells whose corners fall into the same or
 * neighbouring buckets. Each group's cell sides are then clustered into row and column positions,
 * and groups that are too small or hold no text are dropped. Surviving tables are ordered top to
 * bottom, then left to right. complete_grid_table returns the same boundaries for a full grid
 * without grouping any cells.
 */
#include "structure/detectors/table/cells/grouping.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "structure/detectors/table/buckets.hpp"
#include "structure/detectors/table/cells/spatial.hpp"

namespace kivo::structure::detectors::table::cells {
namespace {

// Union-find over indices 0 to count - 1, where each index starts as its own root.
class DisjointSets {
 public:
  explicit DisjointSets(std::size_t count) : parent_(count), rank_(count, 0) {
    for (std::size_t idx = 0; idx < count; ++idx)
      parent_[idx] = idx;
  }

  std::size_t find(std::size_t node) {
    while (parent_[node] != node) {
      // Path halving points each visited node at its grandparent, which shortens later finds
      // without a second pass.
      parent_[node] = parent_[parent_[node]];
      node = parent_[node];
    }
    return node;
  }

  void unite(std::size_t a, std::size_t b) {
    a = find(a);
    b = find(b);
    if (a == b)
      return;
    // Union by rank hangs the shallower tree under the deeper one. On a tie, b goes under a and
    // a's rank grows by one, which keeps the trees shallow.
    if (rank_[a] < rank_[b]) {
      parent_[a] = b;
    } else if (rank_[b] < rank_[a]) {
      parent_[b] = a;
    } else {
      parent_[b] = a;
      ++rank_[a];
    }
  }

 private:
  std::vector<std::size_t> parent_;
  std::vector<std::uint32_t> rank_;
};

// Unites every two cells that have corners within one bucket of each other on both axes. Each
// corner is entered in its bucket and the three after it on each axis; the entries are sorted by
// bucket, so the cells of one bucket lie side by side and no bucket needs a list of its own.
void unite_touching(std::span<const CellRect> cells, float tolerance, DisjointSets& sets) {
  struct Entry {
    BucketKey key;
    std::size_t cell_idx;
  };
  std::vector<Entry> entries;
  // Each of a cell's 4 corners gives 4 keys, so there are 16 entries per cell.
  entries.reserve(cells.size() * 16);
  for (std::size_t cell_idx = 0; cell_idx < cells.size(); ++cell_idx) {
    const CellRect& cell = cells[cell_idx];
    const float corners[4][2] = {
        {cell.x0, cell.y0}, {cell.x1, cell.y0}, {cell.x0, cell.y1}, {cell.x1, cell.y1}};
    for (const auto& corner : corners) {
      const std::int64_t qx = bucket_coordinate(corner[0], tolerance);
      const std::int64_t qy = bucket_coordinate(corner[1], tolerance);
      // The four keys cover the corner's own bucket and the next bucket on x, on y and on both.
      // Two corners in neighbouring buckets still meet because the lower one is also filed under
      // the next.
      const std::int64_t qx1 = bucket_step(qx, 1);
      const std::int64_t qy1 = bucket_step(qy, 1);
      for (const BucketKey key :
           {BucketKey{qx, qy}, BucketKey{qx, qy1}, BucketKey{qx1, qy}, BucketKey{qx1, qy1}}) {
        entries.push_back({key, cell_idx});
      }
    }
  }
  // Sorting by key, then by cell index, makes equal keys contiguous and the order repeatable.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.key.qx != b.key.qx)
      return a.key.qx < b.key.qx;
    if (a.key.qy != b.key.qy)
      return a.key.qy < b.key.qy;
    return a.cell_idx < b.cell_idx;
  });
  // first marks the start of the current run of equal keys. Uniting each later entry with the
  // first joins the whole run. A cell met twice in a run returns early in unite.
  std::size_t first = 0;
  for (std::size_t idx = 1; idx < entries.size(); ++idx) {
    if (entries[idx].key == entries[first].key) {
      sets.unite(entries[first].cell_idx, entries[idx].cell_idx);
    } else {
      first = idx;
    }
  }
}

// True when some non-blank text has its box centre inside [x0, x1] x [y0, y1].
bool holds_text(std::span<const model::Primitive> primitives, float x0, float y0, float x1,
                float y1) {
  // This is a linear scan over all primitives. Non-text primitives and blank text are skipped, and
  // the box edges count as inside.
  for (const model::Primitive& primitive : primitives) {
    const auto* text = primitive.text();
    if (text == nullptr || model::is_blank(text->content))
      continue;
    const float cx = primitive.bbox.x + primitive.bbox.width / 2.0f;
    const float cy = primitive.bbox.y + primitive.bbox.height / 2.0f;
    if (x0 <= cx && cx <= x1 && y0 <= cy && cy <= y1)
      return true;
  }
  return false;
}

// Gives empty position lists a value of 0 so the sort comparator never reads an empty vector.
float first_or_zero(const std::vector<float>& values) {
  return values.empty() ? 0.0f : values.front();
}

}  // namespace

std::vector<Table> group_into_tables(std::span<const CellRect> cells,
                                     std::span<const model::Primitive> primitives,
                                     std::size_t min_rows, float tolerance,
                                     std::size_t min_columns) {
  std::vector<Table> tables;
  // No cells means no tables.
  if (cells.empty())
    return tables;
  DisjointSets sets(cells.size());
  unite_touching(cells, tolerance, sets);

  // Ordered by root so the groups are visited the same way on every run.
  std::map<std::size_t, std::vector<std::size_t>> groups;
  // Finding each cell's root after all unions groups every cell with its final set.
  for (std::size_t cell_idx = 0; cell_idx < cells.size(); ++cell_idx)
    groups[sets.find(cell_idx)].push_back(cell_idx);

  for (const auto& [root, members] : groups) {
    std::vector<float> xs;
    std::vector<float> ys;
    // Shared sides repeat across cells, and clustering folds them into grid lines. For a 2 x 2
    // grid of 0.1 cells at 0.1, the x values 0.1, 0.2, 0.2, 0.3 collapse to 0.1, 0.2, 0.3.
    for (const std::size_t cell_idx : members) {
      xs.push_back(cells[cell_idx].x0);
      xs.push_back(cells[cell_idx].x1);
      ys.push_back(cells[cell_idx].y0);
      ys.push_back(cells[cell_idx].y1);
    }
    Table table;
    table.column_positions = unique_positions(xs, tolerance);
    table.row_positions = unique_positions(ys, tolerance);
    // row_count and column_count come from the clustered positions, so a group's size is measured
    // on its merged grid lines.
    if (table.row_count() < min_rows || table.column_count() < min_columns)
      continue;
    // The outer box runs from the first to the last clustered position on each axis.
    if (!holds_text(primitives, table.column_positions.front(), table.row_positions.front(),
                    table.column_positions.back(), table.row_positions.back())) {
      continue;
    }
    for (const std::size_t cell_idx : members)
      table.cells.push_back(cells[cell_idx]);
    tables.push_back(std::move(table));
  }
  // The sort is stable, so tables with equal top-left corners keep the root order built above.
  // float_total_less gives a total order even for unusual floats.
  std::stable_sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) {
    const float ay = first_or_zero(a.row_positions);
    const float by = first_or_zero(b.row_positions);
    if (model::float_total_less(ay, by))
      return true;
    if (model::float_total_less(by, ay))
      return false;
    return model::float_total_less(first_or_zero(a.column_positions),
                                   first_or_zero(b.column_positions));
  });
  return tables;
}

std::optional<Table> complete_grid_table(std::span<const float> xs, std::span<const float> ys,
                                         std::span<const model::Primitive> primitives,
                                         std::size_t min_rows, float tolerance,
                                         std::size_t min_columns) {
  // Crossings lie on the distinct positions, the cells between neighbouring ones, and the table's
  // boundaries are the distinct positions of the cells' sides: two passes of the same clustering.
  Table table;
  // As in group_into_tables, the result must pass the size filter and the text test over the outer
  // box.
  table.column_positions = unique_positions(unique_positions(xs, tolerance), tolerance);
  table.row_positions = unique_positions(unique_positions(ys, tolerance), tolerance);
  if (table.row_count() < min_rows || table.column_count() < min_columns)
    return std::nullopt;
  if (!holds_text(primitives, table.column_positions.front(), table.row_positions.front(),
                  table.column_positions.back(), table.row_positions.back())) {
    return std::nullopt;
  }
  return table;
}

}  // namespace kivo::structure::detectors::table::cells
