#pragma once
// The state of one DOM walk and the context each walked element inherits from its parent.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/html/dom.hpp"
#include "model/hints.hpp"
#include "model/primitives.hpp"
#include "model/provenance.hpp"

namespace kivo::formats::html {

// How text white space is treated while collecting a block's text.
enum class WhitespaceMode : std::uint8_t {
  Collapse,       // every run of white space becomes one space
  Preserve,       // text left as written
  PreserveLines,  // line breaks kept, other white space collapsed
};

// What an element inherits and refines from its parent: language, direction, white space and list
// ordering. Passed by value down the walk.
struct RenderContext {
  std::optional<std::string> lang{};  // nearest non-blank `lang` attribute, trimmed, case kept
  bool dir_auto = false;              // a dir="auto" is in force: direction comes from the letters
  WhitespaceMode whitespace = WhitespaceMode::Collapse;
  std::optional<bool>
      list_ordered{};  // ordering asked for by list-style-type, when one is in force
  model::TextDirection direction = model::TextDirection::Ltr;  // Ltr, Rtl or Ttb
  model::ValueOrigin direction_origin = model::ValueOrigin::Synthetic;
  std::optional<model::ValueOrigin> lang_origin{};  // absent exactly when lang is absent
};

// One list (or select) the walk is inside.
struct ListFrame {
  bool ordered = false;
  std::uint8_t depth = 0;  // frames already on the stack when this one was pushed
};

// Columns of one row taken by row spans of earlier rows: half-open [begin, end) intervals,
// sorted, disjoint and never touching (touching intervals are merged).
using ColumnIntervals = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// An image met inside a table cell, with the Link hint it takes from a link around it.
struct CellImage {
  const GumboNode* element = nullptr;
  std::optional<model::SemanticHint> link{};
};

// One table the walk is inside: the grid position of the next cell and the columns that row
// spans of earlier rows cover.
struct TableContext {
  std::map<std::uint32_t, ColumnIntervals> occupied{};  // rows at or below `row` only
  std::uint32_t row = 0;                                // 0-based row of the next cell
  std::uint32_t col = 0;                                // 0-based column of the next cell
  bool in_header = false;                               // inside a header row group
  // The number its cells carry: the outermost table's, so that two tables with nothing between
  // them stay apart and a table walked inside another stays part of it.
  std::uint32_t number = 0;
  // Images met inside cells, emitted after the table so that they do not break it up.
  std::vector<CellImage> cell_images{};
  std::uint32_t widest_row = 0;  // most columns the cells of one finished row take themselves
  std::uint32_t row_width = 0;   // columns the current row's cells took themselves so far

  // Records that rows row+1 .. row+rowspan-1 have columns col .. col+colspan-1 taken.
  void mark_occupied(std::uint32_t row, std::uint32_t col, std::uint32_t rowspan,
                     std::uint32_t colspan);
  // Moves `col` past the columns of the current row taken by earlier row spans.
  void next_free_col();
  // Moves to the next row: `row` + 1, and the occupancy of rows above it is dropped.
  void finish_row();
  // The column after the last one that row spans from the rows above cover in the current row,
  // when it lies past the bound of the grid: twice the columns the widest row's cells take
  // themselves, and at least kMinShiftedColumns. (Spans of every row pushing the next row's cells
  // right past them make a grid of rows x 256 times a row's own width, nearly all of it empty.)
  [[nodiscard]] std::optional<std::uint32_t> spans_pushed_too_far() const;
  // Ends every row span from the rows above at the current row, before its first cell.
  void cut_row_spans();

  // The grid is never bounded below this many columns: tables of fewer columns are laid out as
  // their spans say.
  static constexpr std::uint32_t kMinShiftedColumns = 64;
};

// The mutable state of one walk over one document.
struct WalkState {
  std::vector<ListFrame> list_stack{};      // innermost last
  std::vector<TableContext> table_stack{};  // innermost last
  std::set<std::string> reported_limitations{};
  std::set<std::string> reported_inferences{};
  std::uint64_t next_order = 0;  // emission-order value of the next primitive
  std::uint32_t tables = 0;      // outermost tables met so far; the latest one's number
  float y = 0.0f;           // top of the next block, fraction of the page height; never clamped
  float step = 0.02f;       // height of every block
  std::uint32_t depth = 0;  // elements currently being handled by walk_node
  bool depth_warned = false;
  bool row_spans_cut_warned = false;  // the cut of row spans (TableContext::cut_row_spans) was told
};

}  // namespace kivo::formats::html
