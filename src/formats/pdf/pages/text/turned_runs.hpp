#pragma once
// Runs of turned text on an upright page (chart axes, slanted table headings, stamps) laid flat:
// a run reads as one line in its own direction, placed where it starts.

#include <cstdint>
#include <span>
#include <vector>

#include "formats/pdf/engine/page_content.hpp"

namespace kivo::formats::pdf::pages::text::turned_runs {

// Where a character of a turned run is read from once the run is turned about its first
// character's origin to run left to right (user space, y upward, points).
struct FlatChar {
  std::uint32_t run = 0;  // 1-based number of the run on the page; 0 for a character left as it is
  double origin_x = 0.0;
  double origin_y = 0.0;
  engine::Box box;  // the advance along the baseline, 0.2 em below it to 0.8 em above
};

// Per character of chars (content order), its flat placement; empty when the page has no turned
// text, or when most of its text is turned (such a page is read as it stands). A character is
// turned when its baseline is more than a degree off upright; a run is a sequence of turned
// characters at one angle, each continuing the line of the one before it.
std::vector<FlatChar> lay_flat(std::span<const engine::TextChar> chars);

// The quarter turn (0 to 3, counter-clockwise) most of the page's text runs in: each visible
// character within 20 degrees of a quarter votes for it, diagonal ones do not; a tie goes to the
// lower quarter, and a page without votes reads upright (0).
std::uint8_t reading_quarter(std::span<const engine::TextChar> chars);

// Like lay_flat, for a page read in `quarter` (see reading_quarter): every run more than a degree
// off that direction is turned about its first character to run along it, whatever its share of
// the page; empty when no character is off.
std::vector<FlatChar> lay_flat_along(std::span<const engine::TextChar> chars, std::uint8_t quarter);

}  // namespace kivo::formats::pdf::pages::text::turned_runs
