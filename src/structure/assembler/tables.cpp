// Tables: cell primitives become one Table node of TableRow and TableCell children. A table may
// run over several pages: a header row the new page repeats is recognised and not added twice,
// and continuation rows are numbered after the rows already collected.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "structure/assembler/assembler.hpp"

namespace kivo::structure::assembler {
namespace {

constexpr model::BoundingBox kWholePage{0.0f, 0.0f, 1.0f, 1.0f};
// Cell left edges closer than this (page fractions) belong to one column.
constexpr float kColumnEdgeTolerance = 0.015f;
constexpr std::uint64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();
// Fewest rows and columns of a table found on the page.
constexpr std::size_t kMinFoundRows = 2;
constexpr std::uint64_t kMinFoundColumns = 2;
// How far under a table's first cell (in its own line heights) a further line of it may stand.
constexpr float kOriginLineReach = 2.0f;
// Primitives looked at past a text beside a table for the table's next cell.
constexpr std::size_t kBesideLookAhead = 64;

// True when the table's cells were found on the page rather than described by the format.
bool found_on_page(const OpenTable& table) {
  return !table.rows.empty() && !table.rows.begin()->second.empty() &&
         table.rows.begin()
             ->second.begin()
             ->second.source.is<model::StructureSource::HeuristicDetected>();
}

bool same_trimmed(std::string_view a, std::string_view b) {
  return model::trim(a) == model::trim(b);
}

// True when text repeats the table's row-0 cell of column col (on a page that repeats the
// header, such a cell is dropped whatever its row).
bool repeats_header_text(const OpenTable& table, std::string_view text, std::uint32_t col) {
  const auto row0 = table.rows.find(0);
  if (row0 == table.rows.end())
    return false;
  const auto header = row0->second.find(col);
  return header != row0->second.end() && same_trimmed(header->second.text, text);
}

bool repeats_header_cell(const OpenTable& table, const model::Primitive& primitive,
                         std::uint32_t col) {
  return repeats_header_text(table, primitive_text(primitive), col);
}

// True when the new page starts with a row whose texts repeat row 0 of the table, cell for cell.
bool repeats_header(const OpenTable& table, std::span<const model::Primitive> primitives) {
  const auto row0 = table.rows.find(0);
  if (row0 == table.rows.end() || row0->second.empty())
    return false;
  std::vector<std::string> run;
  std::optional<std::uint32_t> run_row;
  for (const model::Primitive& primitive : primitives) {
    const AssemblerRole assigned = classify(primitive);
    if (is_page_furniture(assigned))
      continue;
    std::optional<std::uint32_t> row;
    if (const auto* cell = std::get_if<roles::TableCell>(&assigned))
      row = cell->row;
    if (const auto* cell = std::get_if<roles::CellContinuation>(&assigned))
      row = cell->row;
    if (!row || (run_row && *run_row != *row))
      break;
    run_row = row;
    run.push_back(primitive_text(primitive));
  }
  if (run.size() != row0->second.size())
    return false;
  std::size_t cell_idx = 0;
  for (const auto& [col, cell] : row0->second) {
    if (!same_trimmed(run[cell_idx++], cell.text))
      return false;
  }
  return true;
}

model::DocumentNode cell_node(std::uint32_t row, std::uint32_t col, CellAccumulator& cell) {
  model::DocumentNode node;
  node.kind =
      model::NodeKind::TableCell{row, col, cell.rowspan, cell.colspan, std::move(cell.text)};
  node.source = std::move(cell.source);
  node.bbox = cell.bbox;
  node.confidence = cell.confidence;
  node.page = cell.page;
  node.page_end = cell.page + 1;
  if (cell.header)
    node.attributes.emplace("role", "header");
  return node;
}

model::DocumentNode row_node(std::vector<model::DocumentNode> cells) {
  model::DocumentNode node;
  node.kind = model::NodeKind::TableRow{};
  node.source = cells.front().source;
  node.bbox = cells.front().bbox;
  node.page = cells.front().page;
  std::uint32_t last_page = cells.front().page;
  node.confidence = 1.0f;
  for (const model::DocumentNode& cell : cells) {
    node.bbox = box_union(node.bbox, cell.bbox);
    node.page = std::min(node.page, cell.page);
    last_page = std::max(last_page, cell.page);
    node.confidence = std::fmin(node.confidence, cell.confidence);
  }
  node.page_end = last_page + 1;
  node.children = std::move(cells);
  return node;
}

std::string join_pages(const std::vector<std::uint32_t>& pages) {
  std::string out;
  for (const std::uint32_t page : pages) {
    if (!out.empty())
      out += ',';
    out += std::to_string(page);
  }
  return out;
}

// Where a cell primitive came from: its page, header flag and the cells of the tables it was
// nested in (a nested table's own origin is another table's cell).
std::vector<std::uint32_t> nesting_of(const model::Primitive& primitive) {
  std::vector<std::uint32_t> nesting;
  for (const model::SemanticHint& hint : primitive.hints) {
    if (const auto* outer = hint.kind.get_if<model::HintKind::FlattenedFromTableCell>())
      nesting.insert(nesting.end(), {outer->row, outer->col, outer->depth});
  }
  return nesting;
}

OpenTable::OriginStep origin_step(const model::Primitive& primitive, const roles::TableCell& cell,
                                  std::uint32_t page) {
  return OpenTable::OriginStep{page, cell.header, nesting_of(primitive)};
}

// True when a cell primitive at row 0, column 0 is a further line of the table's first cell: the
// table has no row below its first yet (reading order went across the first row line by line),
// and the primitive stands on the same page below the first cell's text, overlapping it across
// or ending left of the row's next cell (a line set flush left under a number set flush right),
// no further below it than two lines of its own height (farther down starts a table of its own).
bool extends_origin_cell(const OpenTable& table, const model::Primitive& primitive,
                         std::uint32_t page) {
  if (table.rows.size() != 1 || table.rows.begin()->first != 0)
    return false;
  const auto origin = table.rows.begin()->second.find(0);
  if (origin == table.rows.begin()->second.end() || origin->second.page != page)
    return false;
  const model::BoundingBox& held = origin->second.bbox;
  const model::BoundingBox& next = primitive.bbox;
  const bool overlaps_across = next.x < held.x + held.width && held.x < next.x + next.width;
  const auto beside = table.rows.begin()->second.upper_bound(0);
  const bool in_first_column = next.x < held.x + held.width &&
                               beside != table.rows.begin()->second.end() &&
                               beside->second.page == page &&
                               next.x + next.width <= beside->second.bbox.x;
  return (overlaps_across || in_first_column) && next.y > held.y && next.y - (held.y + held.height) <= kOriginLineReach * next.height;
}

// True when the cell's grid is the format's own (a word-processing or spreadsheet table, an HTML
// table) rather than found on a printed page: its row and column say where it stands exactly, and
// the geometric tests for a page's reading order do not apply.
bool declared_grid(const model::Primitive& primitive) {
  return primitive.geometry.space != model::GeometrySpace::PhysicalPage;
}

// True when a cell of a declared grid starts a table of its own: one the reader numbers as another
// table than the latest cell's; and, as the format gives each table's cells row by row, a cell
// standing before the latest one (row first, then column), which belongs to a grid that starts
// over. The exception is further content of a cell the table holds with the same row
// span (a word processor's vertical merge), met in a row that span covers: the row after the
// latest cell's, or the latest cell's own row when that cell stands left of it.
bool starts_over(const OpenTable& table, const roles::TableCell& cell) {
  if (!table.last_position)
    return false;
  if (cell.table != table.last_table)
    return true;
  const auto [last_row, last_col] = *table.last_position;
  if (cell.row > last_row || (cell.row == last_row && cell.col >= last_col))
    return false;
  const std::uint64_t met_row = std::uint64_t{last_row} + (last_col < cell.col ? 0 : 1);
  if (met_row > cell.row && met_row < std::uint64_t{cell.row} + cell.rowspan) {
    const auto row = table.rows.find(cell.row);
    if (row != table.rows.end()) {
      const auto held = row->second.find(cell.col);
      if (held != row->second.end() && held->second.rowspan == cell.rowspan)
        return false;
    }
  }
  return true;
}

bool starts_with(const std::vector<std::uint32_t>& path, const std::vector<std::uint32_t>& prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}  // namespace

void Assembler::follow_table_nesting(const std::vector<std::uint32_t>& nesting) {
  if (!open_table_ || open_table_->nesting == nesting)
    return;
  if (nesting.size() > open_table_->nesting.size() && starts_with(nesting, open_table_->nesting)) {
    enclosing_tables_.push_back(std::move(*open_table_));
    open_table_.reset();
    return;
  }
  close_innermost_table();
  while (!enclosing_tables_.empty()) {
    OpenTable enclosing = std::move(enclosing_tables_.back());
    enclosing_tables_.pop_back();
    const bool resumes = enclosing.nesting == nesting;
    open_table_ = std::move(enclosing);
    if (resumes)
      return;
    if (starts_with(nesting, open_table_->nesting)) {
      // A sibling nested table of the same enclosing table.
      enclosing_tables_.push_back(std::move(*open_table_));
      open_table_.reset();
      return;
    }
    close_innermost_table();
  }
}

void Assembler::table_cell_step(const model::Primitive& primitive, const roles::TableCell& cell) {
  const std::vector<std::uint32_t> nesting = nesting_of(primitive);
  follow_table_nesting(nesting);
  if (open_table_) {
    const auto& repeated = open_table_->repeated_header_pages;
    const bool repeats = std::find(repeated.begin(), repeated.end(), page()) != repeated.end();
    const CellAccumulator* held = nullptr;
    if (const auto row = open_table_->rows.find(cell.row); row != open_table_->rows.end()) {
      if (const auto found = row->second.find(cell.col); found != row->second.end())
        held = &found->second;
    }
    // On a page that repeats the table's header, a grid that starts over at row 0 continues the
    // table: once one of its body cells lands where an earlier page put a cell, the page's rows
    // follow the rows collected (its row 0, the repeated header, is dropped), instead of being
    // written into the earlier pages' cells.
    if (repeats && !repeats_header_cell(*open_table_, primitive, cell.col) &&
        (open_table_->continuation_offset || (held != nullptr && held->page < page()))) {
      if (!open_table_->continuation_offset)
        open_table_->continuation_offset = open_table_->rows.rbegin()->first;
      continuation_cell_step(primitive, roles::CellContinuation{cell.row, cell.col, cell.rowspan,
                                                                cell.colspan, cell.confidence});
      return;
    }
    const auto row0 = open_table_->rows.find(0);
    const bool has_origin = row0 != open_table_->rows.end() && row0->second.contains(0);
    // A new origin cell starts a new table; so does a plain cell of a later page landing where an
    // earlier page already put one (a table's continuation is numbered after the rows collected,
    // so only a grid that starts over meets its own cells again).
    const bool new_origin = cell.row == 0 && cell.col == 0 && has_origin &&
                            !continues_origin(primitive, cell) &&
                            !extends_origin_cell(*open_table_, primitive, page());
    const bool earlier_page_cell = held != nullptr && held->page < page();
    if (declared_grid(primitive)) {
      // Tables with nothing between them are told apart by their own grids.
      if (starts_over(*open_table_, cell))
        close_innermost_table();
    } else if (!repeats && (new_origin || earlier_page_cell)) {
      close_table();
    }
  }
  const bool opens = !open_table_;
  add_cell(primitive, cell);
  if (open_table_) {
    if (opens)
      open_table_->nesting = nesting;
    if (declared_grid(primitive)) {
      open_table_->last_position.emplace(cell.row, cell.col);
      open_table_->last_table = cell.table;
    }
    open_table_->last_origin_step.reset();
    if (cell.row == 0 && cell.col == 0)
      open_table_->last_origin_step = origin_step(primitive, cell, page());
  }
}

bool Assembler::continues_origin(const model::Primitive& primitive,
                                 const roles::TableCell& cell) const {
  const std::optional<OpenTable::OriginStep>& last = open_table_->last_origin_step;
  if (!last)
    return false;
  const OpenTable::OriginStep next = origin_step(primitive, cell, page());
  return last->page == next.page && last->header == next.header && last->nesting == next.nesting;
}

void Assembler::continuation_cell_step(const model::Primitive& primitive,
                                       const roles::CellContinuation& cell) {
  // With no table to go on with (text closed it), the cells open a table of their own, numbered
  // as the page numbers them.
  const bool opens = !open_table_;
  if (open_table_ && !open_table_->continuation_offset) {
    const auto& rows = open_table_->rows;
    open_table_->continuation_offset =
        rows.empty() ? 0 : model::saturating_add(rows.rbegin()->first, 1);
  }
  const std::uint32_t row =
      opens ? cell.row : model::saturating_add(*open_table_->continuation_offset, cell.row);
  add_cell(primitive,
           roles::TableCell{false, row, cell.col, cell.rowspan, cell.colspan, cell.confidence});
  if (opens && open_table_)
    open_table_->continuation_offset = 0;
}

void Assembler::add_cell(const model::Primitive& primitive, const roles::TableCell& cell) {
  const std::uint32_t p = page();
  std::string text = primitive_text(primitive);
  if (!open_table_) {
    OpenTable table;
    table.first_page = table.last_page = p;
    table.confidence = cell.confidence;
    table.on_physical_page = primitive.geometry.space == model::GeometrySpace::PhysicalPage;
    open_table_ = std::move(table);
  }
  OpenTable& table = *open_table_;
  const auto& repeated = table.repeated_header_pages;
  if (std::find(repeated.begin(), repeated.end(), p) != repeated.end() &&
      repeats_header_text(table, text, cell.col))
    return;
  table.last_page = p;
  table.confidence = std::fmin(table.confidence, cell.confidence);
  table.bbox = table.bbox ? box_union(*table.bbox, primitive.bbox) : primitive.bbox;

  auto& row = table.rows[cell.row];
  auto found = row.find(cell.col);
  if (found != row.end() &&
      (found->second.rowspan != cell.rowspan || found->second.colspan != cell.colspan)) {
    const CellAccumulator& existing = found->second;
    warn(model::WarningKind::PartialExtraction,
         "Table cell (" + std::to_string(cell.row) + "," + std::to_string(cell.col) +
             "): span mismatch \u2014 existing (" + std::to_string(existing.rowspan) + "," +
             std::to_string(existing.colspan) + ") vs new (" + std::to_string(cell.rowspan) + "," +
             std::to_string(cell.colspan) + "). Keeping original span values.",
         p);
  }
  if (found == row.end()) {
    CellAccumulator fresh;
    fresh.source = primitive_source(primitive);
    fresh.bbox = primitive.bbox;
    fresh.rowspan = cell.rowspan;
    fresh.colspan = cell.colspan;
    fresh.page = p;
    fresh.confidence = cell.confidence;
    found = row.emplace(cell.col, std::move(fresh)).first;
  }
  CellAccumulator& target = found->second;
  if (cell.header)
    target.header = true;
  // Pieces that touch on one line (a link and the text running on from it) join as one word.
  const PieceEdges edges = piece_edges(primitive);
  const bool touching = target.last_page == p && pieces_touch(target.last_edges, edges);
  // A horizontal piece read after a line of the cell that stands below it (a head's first line
  // read after a head centred beside it) takes its place before that line: before the first piece
  // whose top lies under its middle.
  const bool horizontal = primitive.bbox.width >= primitive.bbox.height &&
                          primitive.text() != nullptr &&
                          primitive.text()->direction != model::TextDirection::Ttb;
  if (target.last_page != p || !horizontal)
    target.line_starts.clear();
  const float middle = primitive.bbox.y + primitive.bbox.height / 2.0f;
  auto& starts = target.line_starts;
  const auto below = !horizontal || text.empty() || starts.empty() || middle > starts.back().first
                         ? starts.end()
                         : std::find_if(starts.begin(), starts.end(),
                                        [&](const auto& start) { return middle <= start.first; });
  if (below != starts.end()) {
    const std::size_t at = below->second;
    target.text.insert(at, text + ' ');
    for (auto after = below; after != starts.end(); ++after)
      after->second += text.size() + 1;
    starts.insert(below, {primitive.bbox.y, at});
  } else {
    if (!target.text.empty() && !text.empty() && !touching)
      target.text += ' ';
    if (horizontal && !text.empty())
      starts.emplace_back(primitive.bbox.y, target.text.size());
    target.text += text;
  }
  target.last_edges = edges;
  target.last_page = p;
  target.bbox = box_union(target.bbox, primitive.bbox);
  target.confidence = std::fmin(target.confidence, cell.confidence);
}

bool Assembler::is_table_content(const AssemblerRole& assigned) {
  return std::holds_alternative<roles::TableCell>(assigned) ||
         std::holds_alternative<roles::InTableCell>(assigned) ||
         std::holds_alternative<roles::CellContinuation>(assigned);
}

bool Assembler::stands_beside_table(std::span<const model::Primitive> primitives,
                                    std::size_t prim_idx) const {
  if (!open_table_ || !open_table_->bbox || open_table_->last_page != page() ||
      !found_on_page(*open_table_)) {
    return false;
  }
  const model::BoundingBox& table = *open_table_->bbox;
  // Level with the rows read so far; `reach` lets a text stand by the row being read.
  const auto level_with_rows = [&](const model::BoundingBox& box, float reach) {
    const float centre = box.y + box.height / 2.0f;
    return table.y <= centre && centre <= table.y + table.height + reach;
  };
  // Text outside the table (which would close it): left or right of it, above or below it. A rule
  // drawn in characters between its rows (dashes under a head row) is no text of it either.
  const auto outside = [&](const model::Primitive& primitive, const AssemblerRole& assigned) {
    const auto* text = primitive.text();
    if (text == nullptr || model::is_blank(text->content) || primitive.has_format_hints() ||
        !(std::holds_alternative<roles::Paragraph>(assigned) ||
          std::holds_alternative<roles::PlainText>(assigned))) {
      return false;
    }
    // Above or below by most of its height: a line set close under the table (its source) may
    // reach into the table's box by its ascent.
    const model::BoundingBox& box = primitive.bbox;
    const float middle = box.y + box.height / 2.0f;
    return box.x + box.width <= table.x || box.x >= table.x + table.width || middle <= table.y ||
           middle >= table.y + table.height || model::is_text_rule(text->content);
  };
  const model::Primitive& held = primitives[prim_idx];
  if (!outside(held, classify(held)))
    return false;
  const bool beside =
      ((held.bbox.x + held.bbox.width <= table.x || held.bbox.x >= table.x + table.width) &&
       level_with_rows(held.bbox, held.bbox.height)) ||
      model::is_text_rule(held.text()->content);
  // Held back only when a cell of the table comes next, past other such texts and page
  // furniture: after text beside the table or a rule drawn in characters, any cell but a new
  // origin; after text above or below
  // it, a cell level with its rows (a further column read later), not a table below. The
  // look-ahead is bounded so a page of text beside a table stays linear.
  const std::size_t end = std::min(primitives.size(), prim_idx + 1 + kBesideLookAhead);
  for (std::size_t next = prim_idx + 1; next < end; ++next) {
    const AssemblerRole assigned = classify(primitives[next]);
    const bool continues = std::holds_alternative<roles::CellContinuation>(assigned);
    if (const auto* cell = std::get_if<roles::TableCell>(&assigned); cell != nullptr || continues) {
      const bool origin = cell != nullptr && cell->row == 0 && cell->col == 0;
      return !origin && (beside || level_with_rows(primitives[next].bbox, 0.0f));
    }
    if (!is_page_furniture(assigned) && !outside(primitives[next], assigned))
      return false;
  }
  return false;
}

void Assembler::table_page_boundary(std::span<const model::Primitive> primitives,
                                    const std::optional<AssemblerRole>& first_role) {
  const bool table_content = first_role && is_table_content(*first_role);
  if (!table_content) {
    close_table();
    return;
  }
  if (repeats_header(*open_table_, primitives))
    open_table_->repeated_header_pages.push_back(page());
  open_table_->continuation_offset.reset();
}

void Assembler::close_table() {
  close_innermost_table();
  while (!enclosing_tables_.empty()) {
    open_table_ = std::move(enclosing_tables_.back());
    enclosing_tables_.pop_back();
    close_innermost_table();
  }
}

void Assembler::close_innermost_table() {
  if (!open_table_)
    return;
  OpenTable table = std::move(*open_table_);
  open_table_.reset();

  // The grid covers every cell: a missing row number (an empty row yields no cell hint) stays inside
  // the count. A table found on the page starts at row 0 and column 0: when its first rows or
  // columns hold no cell (a fragment of a longer table, a blank first column) it is numbered from
  // its first cell. A table the format describes keeps its own addressing (sheet rows and columns).
  const bool found = found_on_page(table);
  const std::uint32_t first_row = table.rows.empty() || !found ? 0 : table.rows.begin()->first;
  std::uint32_t first_col = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t col_limit = 0;
  bool some_row_has_two = false;
  for (const auto& [row_idx, row] : table.rows) {
    if (!row.empty()) {
      first_col = std::min(first_col, row.begin()->first);
      col_limit = std::max<std::uint64_t>(col_limit, std::uint64_t{row.rbegin()->first} + 1);
    }
    some_row_has_two = some_row_has_two || row.size() >= 2;
  }
  if (col_limit == 0 || !found)
    first_col = 0;
  const std::uint64_t cols = col_limit - first_col;
  const std::uint64_t row_limit =
      table.rows.empty() ? 0 : std::uint64_t{table.rows.rbegin()->first} + 1 - first_row;
  // A table on a printed page has two rows and two columns at least: fewer (a row cut off from its
  // table, a word in a box, a layout box a PDF's structure calls a table) is text, read in the
  // order the cells came. Tables of documents without physical pages (word processing, sheets,
  // web pages) stay as declared.
  if ((found || table.on_physical_page) && enclosing_tables_.empty() &&
      table.nested_tables.empty() &&
      (table.rows.size() < kMinFoundRows || cols < kMinFoundColumns)) {
    emit_rows_as_text(table);
    return;
  }
  const auto rows = static_cast<std::uint32_t>(std::min(row_limit, kMaxU32));
  // A table found on the page always fits its spans to its grid (a fragment of one row may carry
  // the spans of the larger grid it was cut from); a table the format describes only when it has
  // two rows and a row of two cells.
  if (found || (rows >= 2 && some_row_has_two)) {
    // Clamps one span ("colspan" or "rowspan") to the cells left before `limit` from `index`
    // (at least 1), warning with the cell's row and column.
    const auto clamp_span = [this](const char* which, std::uint32_t& span, std::uint64_t limit,
                                   std::uint64_t index, std::uint32_t row_idx,
                                   std::uint32_t col_idx, std::uint32_t page) {
      const auto max_span =
          static_cast<std::uint32_t>(std::min(limit > index ? limit - index : 1, kMaxU32));
      if (span <= max_span)
        return;
      warn(model::WarningKind::HeuristicInference,
           "Clamped " + std::string(which) + " from " + std::to_string(span) + " to " +
               std::to_string(max_span) + " at cell (" + std::to_string(row_idx) + ", " +
               std::to_string(col_idx) + ")",
           page);
      span = max_span;
    };
    for (auto& [row_number, row] : table.rows) {
      const std::uint32_t row_idx = row_number - first_row;
      for (auto& [col_number, cell] : row) {
        const std::uint32_t col_idx = col_number - first_col;
        clamp_span("colspan", cell.colspan, cols, col_idx, row_idx, col_idx, cell.page);
        clamp_span("rowspan", cell.rowspan, row_limit, row_idx, row_idx, col_idx, cell.page);
      }
    }
  }

  model::DocumentNode node;
  node.kind = model::NodeKind::Table{rows, static_cast<std::uint32_t>(std::min(cols, kMaxU32))};
  node.bbox = table.bbox.value_or(kWholePage);
  node.page = table.first_page;
  node.page_end = table.last_page + 1;
  node.confidence = table.confidence;
  bool first_cell = true;
  // Each row's cells are given up as the row's nodes are made, so a large table is not held twice.
  node.children.reserve(table.rows.size());
  while (!table.rows.empty()) {
    auto taken = table.rows.extract(table.rows.begin());
    const std::uint32_t row_number = taken.key();
    std::vector<model::DocumentNode> cells;
    cells.reserve(taken.mapped().size());
    for (auto& [col_number, cell] : taken.mapped())
      cells.push_back(cell_node(row_number - first_row, col_number - first_col, cell));
    if (cells.empty())
      continue;
    if (first_cell)
      node.source = cells.front().source;
    first_cell = false;
    node.children.push_back(row_node(std::move(cells)));
  }
  if (!table.repeated_header_pages.empty()) {
    node.attributes.emplace("repeated_header_pages", join_pages(table.repeated_header_pages));
  }
  if (!enclosing_tables_.empty()) {
    std::vector<model::DocumentNode>& siblings = enclosing_tables_.back().nested_tables;
    siblings.push_back(std::move(node));
    std::move(table.nested_tables.begin(), table.nested_tables.end(), std::back_inserter(siblings));
    return;
  }
  emit_node(std::move(node));
  for (model::DocumentNode& nested : table.nested_tables)
    emit_node(std::move(nested));
}

void Assembler::emit_rows_as_text(OpenTable& table) {
  for (auto& [row_number, row] : table.rows) {
    if (row.empty())
      continue;
    model::DocumentNode node;
    std::string text;
    node.bbox = row.begin()->second.bbox;
    node.page = row.begin()->second.page;
    node.confidence = 1.0f;
    std::uint32_t last_page = node.page;
    for (auto& [col_number, cell] : row) {
      if (!text.empty() && !cell.text.empty())
        text += ' ';
      text += cell.text;
      node.bbox = box_union(node.bbox, cell.bbox);
      node.page = std::min(node.page, cell.page);
      last_page = std::max(last_page, cell.page);
      node.confidence = std::fmin(node.confidence, cell.confidence);
    }
    if (model::is_blank(text))
      continue;
    node.source = row.begin()->second.source;
    node.page_end = last_page + 1;
    node.kind = model::NodeKind::Paragraph{std::move(text)};
    emit_node(std::move(node));
  }
}

std::optional<std::vector<float>> Assembler::open_table_column_positions() const {
  if (!open_table_)
    return std::nullopt;
  // Accepted edges in ascending total order; the nearest accepted edges of a new x are its
  // neighbours in this order, so one lookup replaces a scan over every accepted edge.
  std::multiset<float, model::FloatTotalLess> edges;
  const auto near = [](float edge, float x) { return std::fabs(edge - x) < kColumnEdgeTolerance; };
  for (const auto& [row_idx, row] : open_table_->rows) {
    for (const auto& [col_idx, cell] : row) {
      const float x = cell.bbox.x;
      const auto above = edges.lower_bound(x);
      const bool near_known = (above != edges.end() && near(*above, x)) ||
                              (above != edges.begin() && near(*std::prev(above), x));
      if (!near_known)
        edges.insert(above, x);
    }
  }
  if (edges.size() < 2)
    return std::nullopt;
  return std::vector<float>(edges.begin(), edges.end());
}

}  // namespace kivo::structure::assembler
