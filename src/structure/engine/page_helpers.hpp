#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/primitives.hpp"
#include "structure/visual_lines/visual_line.hpp"

namespace kivo::structure::engine {

// Marks lone page numbers (1 to 3 ASCII digits, or lower-case Roman numerals, after trimming) without
// hints whose box ends at or below y 0.88 with a heuristic PageFooter hint (confidence 0.8, detector
// "page_number"). A number sharing its line with other text (furniture aside) is that line's.
void tag_page_numbers(std::span<model::Primitive> primitives);

// True when the rows' left edges form at least two well-populated clusters (>= 15 % of the rows each)
// of which two neighbours lie more than 0.15 apart. Fewer than four rows: false.
bool looks_like_multicolumn(std::span<const visual_lines::VisualLine> lines);

// True when at least four rows, and a quarter of all rows, hold two or more lines of running text
// side by side (blocks of spans at least 0.25 wide, apart by more than 0.02): a page of prose set
// in columns, whose rows pair unrelated lines.
bool looks_like_prose_columns(std::span<const visual_lines::VisualLine> lines);

// True when the box lies in the top or the bottom band of the page, where running lines stand.
bool in_running_band(const model::BoundingBox& box);

// Running headers and footers: lines of text repeated at the same height near the top or the bottom
// of the pages. Remembers the lines of the pages it has seen.
class RunningLines {
 public:
  // Marks the page's text primitives without hints in the top or bottom band (above y 0.1, below
  // y 0.9) whose text, digits left out, stood at the same height on two earlier pages or more: a
  // heuristic PageHeader (top) or PageFooter (bottom) hint, confidence 0.8, detector
  // "running_line". Then remembers the page's own band lines. A page whose only text is one band
  // line keeps it: the only text of a page is never furniture.
  void tag(std::span<model::Primitive> primitives, std::uint32_t page);
  // True when a line of this text at this place stood on more pages than tag needs, or on two with
  // the page's number beside it on the second: a running line whose first pages could not be told. False on a page tag found to hold no other line.
  bool runs(std::string_view text, const model::BoundingBox& box, std::uint32_t page) const;
  // True when the page's band lines inside the box (one node holding several of them) are one or
  // more and each is a running line as `runs` tells it.
  bool lines_run(std::uint32_t page, const model::BoundingBox& box) const;

 private:
  struct Seen {
    std::uint32_t last_page = 0;
    std::uint32_t pages = 0;  // pages it stood on
    bool numbered = false;    // it stood beside the page's number on a later page than its first
    // True once it stood on more pages than tag needs, or on two beside a page number.
    bool ran() const;
  };
  std::unordered_map<std::string, Seen> seen_;  // key -> where it was seen
  std::vector<std::uint32_t> sole_text_pages_;  // ascending: pages whose only text is a band line
  // The band lines of the pages seen (ascending by page), each with its box and key.
  struct BandLine {
    std::uint32_t page = 0;
    model::BoundingBox box;
    std::string key;
  };
  std::vector<BandLine> band_lines_;
};

}  // namespace kivo::structure::engine
