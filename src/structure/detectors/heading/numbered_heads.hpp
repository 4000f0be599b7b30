#pragma once
// Numbered heads set like the body ("5.4.8 Calculation of a Criterion" in the body's face and
// size): nothing in their look sets them apart, so the sequence of their numbers across the
// document confirms them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/geometry.hpp"
#include "structure/detectors/section_numbering.hpp"

namespace kivo::structure::detectors::heading {

// A line of the page as the heading detector's line judge closed it, in reading order.
struct JudgedLine {
  std::size_t first_prim = 0;             // its pieces: the primitives first_prim .. end_prim - 1
  std::size_t end_prim = 0;
  std::string text;  // its pieces' text joined by spaces; kept where a rule may read it
  model::BoundingBox span;                // the whole line's box
  bool heading = false;                   // the judge took the whole line for a heading
  bool run_in_head = false;               // the judge took a head run in at its start
  bool body_set = false;                  // no piece a candidate nor smaller than the body
  float size = 0.0f;                      // its first piece's font size
  bool bold = false;                      // its first piece is bold
  bool one_style = false;                 // every piece with letters set like the first
};

// The lines (indices into `lines`) that are numbered heads set like the body: a body-set line led
// by a subsection number ("5.4.8") and a short title, on a line of its own (white above it and a
// new paragraph under it), not one of a run of numbered lines with no body between (a contents
// page, a numbered list) and no contents line (dot leaders or a page number at its end); its
// number continues one met on an earlier page or on this page before it, or one that a heading or
// such a line after it on this page continues. Adds the numbers of the page's numbered headings
// and of such lines to `numbering`, when not null.
std::vector<std::size_t> numbered_body_heads(std::span<const JudgedLine> lines,
                                             SectionNumbering* numbering, std::uint32_t page);

}  // namespace kivo::structure::detectors::heading
