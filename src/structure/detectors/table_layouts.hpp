#pragma once
// The head rows of tables a document has shown so far, with their columns, for finding on a later
// page a table set in the same layout (the next part of a long listing) whose few rows fill its
// grid too thinly to stand as a table on their own.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::structure::detectors {

// A head row's texts, left to right, with their left edges, the left edges of the table's columns
// followed by its right edge (page fractions), and per column whether rows under the head fill it.
struct TableLayout {
  std::vector<std::string> heads;
  std::vector<float> head_lefts;
  std::vector<float> columns;
  std::vector<bool> body_columns;
};

class TableLayouts {
 public:
  // Records a layout; one with the same head texts at the same edges (within `tolerance`)
  // replaces the older one. The most recent kMaxLayouts are kept.
  void add(TableLayout layout, float tolerance);
  // The most recent layout whose head texts are `heads` (same texts, same order, at least two),
  // each within `tolerance` of `lefts`; null when none is.
  const TableLayout* find(std::span<const std::string_view> heads, std::span<const float> lefts,
                          float tolerance) const;

  bool empty() const { return layouts_.empty(); }

  static constexpr std::size_t kMaxLayouts = 16;

 private:
  std::vector<TableLayout> layouts_;  // oldest first
};

}  // namespace kivo::structure::detectors
