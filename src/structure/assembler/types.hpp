#pragma once
// Records of the blocks the assembler keeps open while it reads pages: sections, the text
// block, the list and the table. All boxes are page fractions.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/document.hpp"
#include "model/geometry.hpp"
#include "model/provenance.hpp"
#include "structure/assembler/text_utils.hpp"

namespace kivo::structure::assembler {

// One entry of the section stack, innermost last.
struct OpenSection {
  std::vector<model::DocumentNode> children;  // in emission order
  std::optional<std::string> title;           // from the section-start hint
  std::optional<model::BoundingBox> bbox;  // union of the children's boxes; none before the first
  std::uint32_t start_page = 0;            // 0-based page on which the section opened
  std::uint8_t level = 1;                  // nesting level, 1 for an outermost section
};

// What a text block becomes when flushed.
enum class TextMode : std::uint8_t { Paragraph = 0, Heading = 1, CodeBlock = 2, BlockQuote = 3 };

// The paragraph, heading, code block or block quote being built.
struct TextAccumulator {
  std::string text;
  std::vector<std::pair<std::string, std::string>>
      attributes;                  // inline attributes in order, duplicates kept
  model::StructureSource source;   // of the block's first primitive
  std::optional<float> font_size;  // of the last text primitive added, points
  // Of the largest text primitive on the line of the last one, points: with font_size, the size
  // the line is set in (a word in small capitals, a script at the line's end leave it).
  std::optional<float> line_size;
  float line_bottom = 0.0f;  // of that primitive's box
  model::BoundingBox bbox;
  model::BoundingBox last_bbox;  // of the last primitive added
  PieceEdges last_edges;         // of the last primitive added
  std::uint32_t first_page = 0;
  std::uint32_t last_page = 0;
  float confidence = 1.0f;  // smallest handed in
  TextMode mode = TextMode::Paragraph;
  std::uint8_t level = 0;  // heading level (heading mode only)
  // A paragraph of one run taken from a heading for its text alone (a section label such as "C."):
  // the heading that follows on its line takes it back.
  bool heading_label = false;
  bool last_bold = false;  // the last text primitive added is set in bold
  bool italic = false;     // every text primitive added is set in italics
  bool last_script = false;  // the last primitive added is a script set on its base word
};

// One list item; continuation lines are appended to its text.
struct ListItemAcc {
  std::string text;
  model::StructureSource source;  // of the item's first primitive
  model::BoundingBox bbox;
  model::BoundingBox last_bbox;  // of the last primitive added
  LastPiece last_piece;          // the last primitive added
  std::uint32_t page = 0;        // of the item's first primitive
  float confidence = 1.0f;
  std::uint8_t depth = 0;
  // Left edge of the item's text after its marker, once a piece of text follows a marker that
  // stood alone.
  std::optional<float> text_left;
  // Largest font size of the item's text pieces (a marker glyph set smaller does not count down).
  float text_size = 0.0f;
  // The item's text is set under its marker, which stands alone on its line (a displayed formula
  // as the item's content): lines right of the marker and close below take part in it.
  bool under_marker = false;
  // The item holds a line of its own indented past its text (a displayed formula the detector
  // gave to the item): pieces of that display read apart from it join the item too.
  bool display = false;
  // The item's row ends in a form's line number after dot leaders: the entry ends there, and the
  // lines under it are none of its text.
  bool ends_in_line_number = false;
};

// The list being built; lists are flat, an item's nesting lives in its depth.
struct OpenList {
  std::vector<ListItemAcc> items;
  std::optional<std::uint32_t> group;
  std::optional<model::BoundingBox> bbox;
  std::uint32_t first_page = 0;
  std::uint32_t last_page = 0;
  float confidence = 1.0f;
  bool ordered = false;
};

// One table cell; the texts of its primitives are joined by single spaces.
struct CellAccumulator {
  std::string text;
  model::StructureSource source;  // of the cell's first primitive
  model::BoundingBox bbox;
  std::uint32_t rowspan = 1;  // from the first primitive
  std::uint32_t colspan = 1;
  std::uint32_t page = 0;  // of the first primitive
  float confidence = 1.0f;
  bool header = false;  // set once any primitive came with the header flag
  // Where the cell's last piece ends, and its page: a piece touching it on its line runs on.
  PieceEdges last_edges{};
  std::uint32_t last_page = 0;
  // Per horizontal piece on the cell's last page, in text order: its top and where its text
  // starts, so a piece read after a line below it takes its place above that line.
  std::vector<std::pair<float, std::size_t>> line_starts;
};

// The table being built, possibly across pages.
struct OpenTable {
  std::vector<std::uint32_t> repeated_header_pages;  // pages whose first row repeats row 0
  std::optional<std::uint32_t>
      continuation_offset;  // added to continuation rows; reset at each page change
  std::map<std::uint32_t, std::map<std::uint32_t, CellAccumulator>> rows;  // row -> column -> cell
  std::optional<model::BoundingBox> bbox;
  std::uint32_t first_page = 0;
  std::uint32_t last_page = 0;
  float confidence = 1.0f;
  // True when the table's first cell was drawn on a physical page (a PDF page), whether the
  // detector found it or the document's structure declares it.
  bool on_physical_page = false;
  // The latest table-cell step, when it was at (0, 0): a cell's further paragraphs repeat its
  // position and belong to it, not to a new table.
  struct OriginStep {
    std::uint32_t page = 0;
    bool header = false;
    std::vector<std::uint32_t> nesting;  // row, column, depth of each enclosing cell it came from
  };
  std::optional<OriginStep> last_origin_step;
  // Row and column of the latest table-cell step, for a grid the format lays out itself.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> last_position;
  std::uint32_t last_table = 0;  // the reader's table number of that cell
  // Row, column, depth of each enclosing cell of the table's first cell (empty for a table that
  // is not nested), and the tables nested in this one, closed already, written after it.
  std::vector<std::uint32_t> nesting;
  std::vector<model::DocumentNode> nested_tables;
};

}  // namespace kivo::structure::assembler
