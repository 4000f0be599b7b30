#include "structure/detectors/table/lattice/page_text.hpp"

namespace kivo::structure::detectors::table::lattice::page_text {
namespace {

// Lines of one text reaching over kRunningWidth of the frame are running text; a band holding at
// least kRunningLines of them among mostly single-text lines is the page's text.
constexpr float kRunningWidth = 0.7f;
constexpr std::size_t kRunningLines = 2;

}  // namespace

bool running_text(std::span<const std::vector<wrapped::Extent>> lines, std::size_t header_lines,
                  float width) {
  if (lines.size() <= header_lines)
    return false;
  std::size_t single = 0;
  std::size_t running = 0;
  for (const std::vector<wrapped::Extent>& line : lines) {
    if (line.size() != 1)
      continue;
    ++single;
    running += line.front().x1 - line.front().x0 > kRunningWidth * width ? 1 : 0;
  }
  return running >= kRunningLines && 2 * single > lines.size();
}

}  // namespace kivo::structure::detectors::table::lattice::page_text
