#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/geometry.hpp"
#include "model/hints.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"
#include "structure/detectors/section_numbering.hpp"
#include "structure/detectors/table_layouts.hpp"
#include "structure/engine/font_histogram.hpp"
#include "structure/layout/layout_types.hpp"

namespace kivo::structure::detectors {

// A detector's proposal: one heuristic hint for the primitive at `primitive_index` of the page's list as
// the detector received it.
struct DetectedHint {
  model::SemanticHint hint;
  std::size_t primitive_index = 0;
  // For a table hint, which of the detector's tables on the page it belongs to: tables set side by
  // side are read one after another, each whole (see apply_detectors).
  std::uint32_t table = 0;
};

// What the engine tells every detector about one page; read only.
struct DetectionContext {
  // The layout analyser's boxes; absent when there is no analyser or it found none.
  std::optional<std::vector<layout::TextBox>> text_boxes;
  // Column positions (page fractions) of a table the assembler holds open from the previous page.
  std::optional<std::vector<float>> open_table_columns;
  // Always absent in this system.
  std::optional<model::PageDimensions> page_dimensions;
  // Copy of the document-wide histogram of text sizes recorded so far.
  engine::FontHistogram font_histogram;
  // 0-based page number.
  std::uint32_t page = 0;
  // Where a detector reports a problem with the page (such as a search it gave up); null when the
  // caller does not collect them.
  std::vector<model::Warning>* warnings = nullptr;
  // The section numbers the run has met on earlier pages, which the heading detector reads and
  // adds this page's to; null when the caller keeps none.
  SectionNumbering* numbering = nullptr;
  // The head rows and columns of the tables the run has found on earlier pages, which the table
  // detector reads and adds this page's to; null when the caller keeps none.
  TableLayouts* table_layouts = nullptr;
};

// A heuristic detector. It changes nothing itself: it returns proposals made with
// SemanticHint::from_heuristic, and apply_detectors decides which are written.
class StructureDetector {
 public:
  virtual ~StructureDetector() = default;
  // Static name of the detector (not the detector name written into its hints).
  virtual std::string_view name() const = 0;
  // Proposals for the page's primitives (in reading order).
  virtual std::vector<DetectedHint> detect(std::span<const model::Primitive> primitives,
                                           const DetectionContext& context) const = 0;
};

}  // namespace kivo::structure::detectors
