/*
 * Reads an entry backwards: first past a page reference of digits, commas, hyphens, spaces and en
 * dashes, then through a run of dots.
 */
#include "structure/detectors/leaders.hpp"

#include <cstddef>

namespace kivo::structure::detectors {
namespace {

// Leaders are at least this many dots.
constexpr std::size_t kMinLeaderDots = 3;
constexpr std::string_view kEnDash = "\u2013";

}  // namespace

bool ends_after_leaders(std::string_view text) {
  std::size_t end = text.size();
  bool digit = false;
  while (end > 0) {
    const char ch = text[end - 1];
    if (ch >= '0' && ch <= '9') {
      digit = true;
      --end;
    } else if (ch == ',' || ch == '-' || ch == ' ') {
      --end;
    } else if (text.substr(0, end).ends_with(kEnDash)) {
      end -= kEnDash.size();
    } else {
      break;
    }
  }
  // Text ending in "1." stops the walk at its full stop before any digit is seen.
  if (!digit)
    return false;
  std::size_t dots = 0;
  while (end > 0) {
    if (text[end - 1] == '.')
      ++dots;
    else if (text[end - 1] != ' ' || end < 2 || text[end - 2] != '.')
      break;
    --end;
  }
  // "Dividend income .. 11" counts only two dots.
  return dots >= kMinLeaderDots;
}

}  // namespace kivo::structure::detectors
