#pragma once
// Row clustering for the character grids: pulls the row positions of texts that belong on one grid row to one value.

#include <span>
#include <vector>

namespace kivo::output::row_cluster {

// One value per input, in input order: the mean of the input's cluster. Values (in grid rows) are sorted by the
// IEEE 754 total order; a cluster takes every following value within 0.45 of its first (smallest) member, inclusive.
// A NaN value always forms a cluster of its own.
std::vector<float> snap_same_row(std::span<const float> values);

}  // namespace kivo::output::row_cluster
