#pragma once
// The table detector: finds tables on one weakly hinted page and proposes a table-cell hint (with
// grid position and spans) for each text inside, a table-header hint for a first row that looks
// like a header, or, on a page continuing a table left open on the previous page, table-cell
// continuation hints. It tries ruled tables, then tables ruled only between rows, then ruleless
// tables found from the alignment of text.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "structure/detectors/structure_detector.hpp"
#include "structure/detectors/table/settings.hpp"

namespace kivo::structure::detectors::table {

class TableDetector final : public StructureDetector {
 public:
  TableDetector() = default;
  explicit TableDetector(TableSettings settings) : settings(settings) {}

  // "table"; the hints carry "TableDetector".
  std::string_view name() const override { return "table"; }
  // Never fails. When the rules of a page are too dense to search (graph paper, form grids), ruled
  // tables are skipped on that page and a warning goes to the context's sink.
  std::vector<DetectedHint> detect(std::span<const model::Primitive> primitives,
                                   const DetectionContext& context) const override;

  // Resets each out-of-range setting to its default and returns one message per reset, in
  // setting order. NaN values are kept.
  std::vector<std::string> validate();

  TableSettings settings;
};

}  // namespace kivo::structure::detectors::table
