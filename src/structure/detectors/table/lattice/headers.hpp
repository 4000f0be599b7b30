#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/table/cells/types.hpp"

namespace kivo::structure::detectors::table::lattice::headers {

// The name that occurs most often (byte-wise comparison); on a tie the smallest in byte order.
// Nothing for an empty list.
std::optional<std::string> most_common(std::span<const std::string_view> names);

// True when the table's first row looks like a header over the rest: all its texts bold while not
// all body texts are, or a larger mean font size (more than 1.1 times), or a different most common
// font name. False when either the first row or the body has no text.
bool first_row_is_header(std::span<const cells::TextAssignment> assignments,
                         std::span<const model::Primitive> primitives);

}  // namespace kivo::structure::detectors::table::lattice::headers
