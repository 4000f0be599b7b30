#pragma once
// Text runs parted at wide runs of white space. A PDF may set a row of figures as one text run
// with runs of spaces between them ("141,000          799,750"); in a table each figure is a cell
// of its own. The engine parts such runs where the table detector puts the parts in different
// columns (StructureEngine), and leaves every other run whole.

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "model/primitives.hpp"
#include "structure/layout/layout_types.hpp"

namespace kivo::structure::engine {

// The parts of a text run between its wide gaps: runs of at least four white-space characters
// that leave more than twice the median width of the run's other characters between the
// characters either side. Each part keeps the run's font, style, hints and order and takes its own
// text (trimmed), characters and box. Empty when the run has no wide gap, no character boxes, or
// character boxes that do not spell its text.
std::vector<model::Primitive> parts_at_wide_gaps(const model::Primitive& primitive);

// The parts of a text run with character boxes, one per [begin, end) range of its characters: each
// keeps the run's font, style, hints and order and takes its own text (trimmed), characters and box
// (its white space left out). The ranges must lie inside the run's characters and not be empty.
std::vector<model::Primitive> parts_of_run(
    const model::Primitive& run, std::span<const std::pair<std::size_t, std::size_t>> ranges);

// True when the run's character boxes spell its text, white space at either end aside.
bool chars_spell_text(const model::PrimitiveKind::Text& text);

// A page with some of its runs parted.
struct PartedPage {
  std::vector<model::Primitive> primitives;
  // For each primitive of the old page, the index of its first primitive on the new one.
  std::vector<std::size_t> first_of;
};

// `page` with the primitive at each index of `parted` (ascending) replaced by `parts[k]`, the
// parts of `parted[k]` (parallel lists).
PartedPage part_runs(std::span<const model::Primitive> page, std::span<const std::size_t> parted,
                     std::span<const std::vector<model::Primitive>> parts);

// Text boxes of the old page pointing at the new page: each span at the first part of its run.
std::optional<std::vector<layout::TextBox>> boxes_on_parted_page(
    const std::optional<std::vector<layout::TextBox>>& boxes,
    std::span<const std::size_t> first_of);

}  // namespace kivo::structure::engine
