#pragma once
// Options and result record of the layout-preserving PDF renderers (plain text and Markdown).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kivo::output::spatial {

struct SpatialOptions {
  std::size_t cols =
      0;  // grid width in columns; 0 derives it from each page's words (60..250, 100 without evidence)
  bool profile = false;  // print the phase-timing table to standard error after the last page
};

// One rendered page.
struct SpatialPage {
  std::vector<std::string> lines;  // top to bottom, without terminators; may be empty
  std::uint32_t page = 0;          // 0-based page index
};

}  // namespace kivo::output::spatial
