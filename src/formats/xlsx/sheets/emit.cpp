/*
 * Turns the cells of one worksheet into positioned text primitives carrying table, heading and
 * link hints. SheetContext builds lookup indexes once per sheet over the merged ranges, native
 * tables and hyperlinks. For each cell, emit_sheet_cell asks it whether a merge hides the cell,
 * what spans the cell has and which table and link hold it, and appends any cell note to the text.
 * Hyperlink lookups mark links as shown, so warn_if_links_not_shown must run after the sheet's
 * last cell is emitted. HiddenCells gathers the results of emit_sheet_cell for
 * warn_if_merges_hid_cells.
 */
#include "formats/xlsx/sheets/emit.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "formats/xlsx/sheets/first_range_index.hpp"
#include "formats/xml_utils.hpp"
#include "model/number_text.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::xlsx::sheets {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using model::HintKind;
using model::Primitive;
using model::PrimitiveKind;
using model::SemanticHint;

using GridPoint = bg::model::point<uint32_t, 2, bg::cs::cartesian>;
using GridBox = bg::model::box<GridPoint>;
using RangeTree = bgi::rtree<std::pair<GridBox, uint32_t>, bgi::quadratic<16>>;

// Row goes in the high 32 bits and col in the low 32 bits, so each cell gets its own key; e.g. (1,
// 2) gives 0x0000000100000002.
uint64_t position_key(uint32_t row, uint32_t col) {
  return (uint64_t{row} << 32) | col;
}

GridBox grid_box(uint32_t first_row, uint32_t first_col, uint32_t last_row, uint32_t last_col) {
  return GridBox(GridPoint(first_row, first_col), GridPoint(last_row, last_col));
}

// Only text holding a byte at or above 0x80 is normalized. Pure ASCII is already NFC, so the
// conversion is skipped for it.
void to_nfc_in_place(std::string& text) {
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    text = xml_utils::to_nfc(text);
}

// Every cell and title text is normalized the same way and set to left-to-right. The direction is
// marked synthetic because it is set here, not read.
PrimitiveKind::Text cell_text(std::string content, float font_size, bool bold) {
  PrimitiveKind::Text text;
  text.content = std::move(content);
  to_nfc_in_place(text.content);
  text.font_size = font_size;
  text.bold = bold;
  text.direction = model::TextDirection::Ltr;
  text.direction_origin = model::ValueOrigin::Synthetic;
  return text;
}

const model::GeometryProvenance kGridProvenance{model::ValueOrigin::Reconstructed,
                                                model::GeometrySpace::LogicalGrid};

// The cells of a range; none when its corners are reversed.
uint64_t cell_count(const types::SheetHyperlink& link) {
  if (link.last_row < link.first_row || link.last_col < link.first_col)
    return 0;
  // Widened to 64 bits before adding one, so a range spanning every row or column cannot overflow.
  // E.g. A1:B3 covers rows 0..2 and cols 0..1, giving 3 × 2 = 6.
  return (uint64_t{link.last_row} - link.first_row + 1) *
         (uint64_t{link.last_col} - link.first_col + 1);
}

// The hyperlinks of a sheet by fewest cells first, so that the first holding a cell is the
// smallest range there, then in metadata order. Identical copies (same range and url, adjacent in
// metadata order) are indexed once.
struct LinkIndex {
  FirstRangeIndex ranges;
  std::vector<uint32_t> link_by_size;      // index position -> hyperlink (metadata order)
  std::vector<uint32_t> distinct_link_of;  // hyperlink -> its distinct link (index position)
};

// Worked example: links A1:C3 (9 cells), an identical copy, then B2 (1 cell). distinct is [0, 2]
// and distinct_link_of starts as [0, 0, 1]. Sorting by size gives by_size [1, 0] and link_by_size
// [2, 0]. distinct_link_of is then remapped to [1, 1, 0].
LinkIndex index_hyperlinks(const std::vector<types::SheetHyperlink>& links) {
  LinkIndex index;
  std::vector<uint32_t> distinct;  // the first of each run of identical hyperlinks
  index.distinct_link_of.resize(links.size());
  for (size_t link_idx = 0; link_idx < links.size(); ++link_idx) {
    // Only adjacent copies merge. Equal links with another link between them stay separate
    // distinct links.
    if (link_idx == 0 || !(links[link_idx] == links[link_idx - 1]))
      distinct.push_back(static_cast<uint32_t>(link_idx));
    index.distinct_link_of[link_idx] = static_cast<uint32_t>(distinct.size() - 1);
  }
  std::vector<uint32_t> by_size(distinct.size());
  for (size_t pos = 0; pos < by_size.size(); ++pos)
    by_size[pos] = static_cast<uint32_t>(pos);
  // The stable sort keeps metadata order among ranges of equal size, and that order decides which
  // one is found first for a cell.
  std::stable_sort(by_size.begin(), by_size.end(), [&](uint32_t left, uint32_t right) {
    return cell_count(links[distinct[left]]) < cell_count(links[distinct[right]]);
  });
  // A distinct link's index position is where it sorted.
  std::vector<uint32_t> position_of(by_size.size());
  std::vector<CellRange> ranges;
  ranges.reserve(by_size.size());
  index.link_by_size.resize(by_size.size());
  for (size_t pos = 0; pos < by_size.size(); ++pos) {
    const types::SheetHyperlink& link = links[distinct[by_size[pos]]];
    ranges.push_back({link.first_row, link.first_col, link.last_row, link.last_col});
    index.link_by_size[pos] = distinct[by_size[pos]];
    position_of[by_size[pos]] = static_cast<uint32_t>(pos);
  }
  // Each entry held its link's distinct ordinal. It now holds the sorted index position, which is
  // what links_shown_ and first_holding use.
  for (uint32_t& link : index.distinct_link_of)
    link = position_of[link];
  index.ranges = FirstRangeIndex(ranges);
  return index;
}

}  // namespace

struct SheetContext::Index {
  // Top-left cell -> spans of the first merged range starting there.
  std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> merge_starts;
  // Every merged range as a closed box tagged with its metadata index, for point queries in
  // covered_by_merge.
  RangeTree merges;
  // Tables and links may overlap by the thousand: the first holding a cell is found without
  // visiting the others.
  FirstRangeIndex tables;
  LinkIndex hyperlinks;
};

// Rows and cols are at least 1, so the fractional cell boxes in emit_sheet_cell never divide by
// zero.
SheetContext::SheetContext(const types::SheetNativeMetadata& metadata, uint32_t rows, uint32_t cols,
                           uint32_t page)
    : metadata_(metadata), rows_(std::max(rows, 1u)), cols_(std::max(cols, 1u)), page_(page) {
  auto index = std::make_unique<Index>();
  std::vector<std::pair<GridBox, uint32_t>> boxes;
  for (size_t idx = 0; idx < metadata.merges.size(); ++idx) {
    const types::SheetMergedRange& merge = metadata.merges[idx];
    // try_emplace keeps the first merge listed at a top-left cell. Spans below 1 count as 1 here
    // and for the box below.
    index->merge_starts.try_emplace(position_key(merge.row, merge.col), std::max(merge.rows, 1u),
                                    std::max(merge.cols, 1u));
    // The last row and column saturate instead of wrapping, so a box never ends before it starts;
    // e.g. row 4 with 3 rows ends at row 6.
    const uint32_t last_row = model::saturating_add(merge.row, std::max(merge.rows, 1u) - 1);
    const uint32_t last_col = model::saturating_add(merge.col, std::max(merge.cols, 1u) - 1);
    boxes.emplace_back(grid_box(merge.row, merge.col, last_row, last_col),
                       static_cast<uint32_t>(idx));
  }
  index->merges = RangeTree(boxes);
  std::vector<CellRange> ranges;
  ranges.reserve(metadata.tables.size());
  for (const types::SheetNativeTable& table : metadata.tables)
    ranges.push_back({table.first_row, table.first_col, table.last_row, table.last_col});
  index->tables = FirstRangeIndex(ranges);
  index->hyperlinks = index_hyperlinks(metadata.hyperlinks);
  // One shown flag per distinct link, indexed by sorted position, the same value hyperlink_at gets
  // from first_holding.
  links_shown_.assign(index->hyperlinks.link_by_size.size(), false);
  index_ = std::move(index);
}

SheetContext::~SheetContext() = default;
SheetContext::SheetContext(SheetContext&&) noexcept = default;

// A cell is hidden when any merge containing it starts elsewhere. Being the top-left of one merge
// does not save a cell that lies inside another. Boxes are closed, so cells on a range's last row
// or column count as inside.
bool SheetContext::covered_by_merge(uint32_t row, uint32_t col) const {
  if (index_->merges.empty())
    return false;
  const GridPoint point(row, col);
  for (auto it = index_->merges.qbegin(bgi::intersects(point)); it != index_->merges.qend(); ++it) {
    const types::SheetMergedRange& merge = metadata_.merges[it->second];
    if (merge.row != row || merge.col != col)
      return true;
  }
  return false;
}

// Returns the spans of the first merge listed as starting at this cell, or 1 × 1 when none starts
// there.
std::pair<uint32_t, uint32_t> SheetContext::spans_at(uint32_t row, uint32_t col) const {
  if (index_->merge_starts.empty())
    return {1, 1};
  const auto found = index_->merge_starts.find(position_key(row, col));
  return found == index_->merge_starts.end() ? std::pair<uint32_t, uint32_t>{1, 1} : found->second;
}

std::optional<size_t> SheetContext::table_at(uint32_t row, uint32_t col) const {
  return index_->tables.first_holding(row, col);
}

// Returns the metadata index of the first copy of the smallest link holding the cell, and marks
// that distinct link as shown. Because the method records shown links, links_not_shown is complete
// only after every cell has been emitted.
std::optional<size_t> SheetContext::hyperlink_at(uint32_t row, uint32_t col) const {
  const LinkIndex& links = index_->hyperlinks;
  const std::optional<size_t> found = links.ranges.first_holding(row, col);
  if (!found)
    return std::nullopt;
  links_shown_[*found] = true;
  return links.link_by_size[*found];
}

SheetContext::LinksNotShown SheetContext::links_not_shown() const {
  const LinkIndex& links = index_->hyperlinks;
  LinksNotShown missing;
  missing.distinct = links_shown_.size();
  // In metadata order, so that the first named is the first the sheet lists.
  for (size_t link_idx = 0; link_idx < links.distinct_link_of.size(); ++link_idx) {
    const uint32_t distinct = links.distinct_link_of[link_idx];
    // Skips shown links, and skips every copy except the one link_by_size names, so each distinct
    // link is counted once.
    if (links_shown_[distinct] || links.link_by_size[distinct] != link_idx)
      continue;
    ++missing.count;
    if (missing.first == nullptr)
      missing.first = &metadata_.hyperlinks[link_idx];
  }
  return missing;
}

// A blank or whitespace-only name emits nothing and leaves counter unchanged. Otherwise the title
// takes the next emission order and uses the same fractional box fields as cells: x 0, y 0, width
// 1, height 0.
void emit_sheet_title(uint32_t page, std::string_view name, std::vector<Primitive>& sink,
                      uint64_t& counter) {
  if (model::trim(name).empty())
    return;
  Primitive title;
  title.kind = cell_text(std::string(name), 14.0f, true);
  title.bbox = model::BoundingBox{0.0f, 0.0f, 1.0f, 0.0f};
  title.page = page;
  title.emission_order = counter++;
  title.geometry = kGridProvenance;
  title.hints.push_back(SemanticHint::from_format(HintKind(model::hint_kind::Heading{1})));
  sink.push_back(std::move(title));
}

namespace {

// The table hints of a cell: none, a cell or header hint, or a header hint followed by the cell
// hint that places a header cell of a native table (its header rows stay rows of their own).
struct TableHints {
  std::optional<HintKind> role;   // TableCell or TableHeader
  std::optional<HintKind> place;  // the TableCell that places a header cell
};

// Without native tables, header_row alone decides: cells on it become headers by absolute column,
// and all others become cells by absolute position. With tables, a cell outside every table gets a
// header hint on header_row and otherwise nothing. E.g. table B2:D5 with one header row: cell C2
// (row 1, col 2) gives TableHeader{1} plus TableCell{0, 1, spans}.
TableHints table_hints(const SheetContext& context, uint32_t row, uint32_t col,
                       std::pair<uint32_t, uint32_t> spans, std::optional<uint32_t> header_row) {
  const types::SheetNativeMetadata& metadata = context.metadata();
  const bool is_header_row = header_row && *header_row == row;
  if (metadata.tables.empty()) {
    if (is_header_row)
      return {HintKind(model::hint_kind::TableHeader{col}), std::nullopt};
    return {HintKind(model::hint_kind::TableCell{row, col, spans.first, spans.second}),
            std::nullopt};
  }
  if (const auto table_idx = context.table_at(row, col)) {
    const types::SheetNativeTable& table = metadata.tables[*table_idx];
    HintKind place(model::hint_kind::TableCell{row - table.first_row, col - table.first_col,
                                               spans.first, spans.second});
    // The saturating add keeps the end of a table's header rows from wrapping below its first row
    // near the row limit.
    if (table.header_rows > 0 && row < model::saturating_add(table.first_row, table.header_rows))
      return {HintKind(model::hint_kind::TableHeader{col - table.first_col}), std::move(place)};
    return {std::move(place), std::nullopt};
  }
  if (is_header_row)
    return {HintKind(model::hint_kind::TableHeader{col}), std::nullopt};
  return {};
}

}  // namespace

// Only cells hidden by a merge are counted. first keeps the earliest one noted.
void HiddenCells::note(CellEmission emission, uint32_t row, uint32_t col) {
  if (emission != CellEmission::HiddenByMerge)
    return;
  if (count == 0)
    first = {row, col};
  ++count;
}

// Emptiness is checked before merge coverage, so an empty cell under a merge returns Empty and is
// not counted as hidden content. A note alone is enough to emit a cell.
CellEmission emit_sheet_cell(const SheetContext& context, uint32_t row, uint32_t col,
                             std::string text, std::optional<uint32_t> header_row,
                             std::vector<Primitive>& sink, uint64_t& counter) {
  const auto& comments = context.metadata().comments;
  const std::string* note = nullptr;
  if (!comments.empty()) {
    const auto found = comments.find(types::CellPosition{row, col});
    if (found != comments.end())
      note = &found->second;
  }
  if (note == nullptr && text.empty())
    return CellEmission::Empty;
  if (context.covered_by_merge(row, col))
    return CellEmission::HiddenByMerge;
  if (note != nullptr && !note->empty()) {
    std::string flat = *note;
    // Line feeds in the note become spaces so it fits inline; e.g. "hi" with note "A: x\ny"
    // becomes "hi [note: A: x y]".
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    text = text.empty() ? "[note: " + flat + "]" : text + " [note: " + flat + "]";
  }
  const auto spans = context.spans_at(row, col);
  TableHints table = table_hints(context, row, col, spans, header_row);
  const bool header = table.role && table.role->get_if<model::hint_kind::TableHeader>() != nullptr;

  Primitive cell;
  cell.kind = cell_text(std::move(text), 11.0f, header);
  // The box is a fraction of the sheet grid. In a 10-row by 4-column grid, cell (2, 1) spanning 2
  // rows gives x 0.25, y 0.2, width 0.25, height 0.2.
  const float rows = static_cast<float>(context.rows());
  const float cols = static_cast<float>(context.cols());
  cell.bbox = model::BoundingBox{static_cast<float>(col) / cols, static_cast<float>(row) / rows,
                                 static_cast<float>(spans.second) / cols,
                                 static_cast<float>(spans.first) / rows};
  cell.page = context.page();
  cell.emission_order = counter++;
  cell.geometry = kGridProvenance;
  // The role hint goes first and the placing hint second, the order TableHints documents.
  if (table.role)
    cell.hints.push_back(SemanticHint::from_format(std::move(*table.role)));
  if (table.place)
    cell.hints.push_back(SemanticHint::from_format(std::move(*table.place)));
  if (const auto link_idx = context.hyperlink_at(row, col)) {
    // A link declared for one cell names that cell's words as its anchor, so that two such cells
    // linking one target, one under the other, stay two links; the cells of one declared range
    // carry no anchor and read as one link.
    const types::SheetHyperlink& link = context.metadata().hyperlinks[*link_idx];
    const bool one_cell = link.first_row == link.last_row && link.first_col == link.last_col;
    // The anchor is the cell's final content, so an appended note is part of it.
    const std::string_view anchor = one_cell ? std::string_view(cell.text()->content) : "";
    cell.hints.push_back(
        SemanticHint::from_format(HintKind(model::hint_kind::Link{link.url, anchor})));
  }
  sink.push_back(std::move(cell));
  return CellEmission::Emitted;
}

// Bijective base 26: col 0 is A, 25 is Z, 26 is AA. E.g. (0, 27): rest 28 gives B, then rest 1
// gives A, so "AB1". 64-bit arithmetic keeps col + 1 and row + 1 from overflowing at the uint32
// limit.
std::string cell_reference(uint32_t row, uint32_t col) {
  std::string letters;
  for (uint64_t rest = uint64_t{col} + 1; rest > 0; rest = (rest - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
  return letters + std::to_string(uint64_t{row} + 1);
}

// Emits at most one warning per sheet, naming the count and the first hidden cell, and nothing
// when no cell was hidden.
void warn_if_merges_hid_cells(std::string_view name, uint32_t page, const HiddenCells& hidden,
                              std::vector<model::Warning>& warnings) {
  if (hidden.count == 0)
    return;
  warnings.push_back(model::Warning{"Sheet '" + std::string(name) + "': merged ranges hide " +
                                        std::to_string(hidden.count) +
                                        " cell(s) with content, the first at " +
                                        cell_reference(hidden.first.first, hidden.first.second) +
                                        "; only the top-left cell of a merged range is read",
                                    page, model::WarningKind::PartialExtraction});
}

// Reads the shown flags set by hyperlink_at, so it must run after every cell of the sheet has gone
// through emit_sheet_cell. The first missing link prints as one reference for a single cell,
// otherwise as a range such as "B2:D4".
void warn_if_links_not_shown(std::string_view name, const SheetContext& context,
                             std::vector<model::Warning>& warnings) {
  const SheetContext::LinksNotShown missing = context.links_not_shown();
  if (missing.count == 0)
    return;
  const types::SheetHyperlink& first = *missing.first;
  std::string range = cell_reference(first.first_row, first.first_col);
  if (first.first_row != first.last_row || first.first_col != first.last_col) {
    range += ':';
    range += cell_reference(first.last_row, first.last_col);
  }
  warnings.push_back(model::Warning{
      "Sheet '" + std::string(name) + "': " + std::to_string(missing.count) + " of its " +
          std::to_string(missing.distinct) +
          " hyperlinks are shown on no cell with content and are not listed, the first over " +
          range + " to " + first.url +
          "; a cell shows the link of the smallest range holding it",
      context.page(), model::WarningKind::PartialExtraction});
}

void warn_if_heuristic_header_row(std::string_view name, uint32_t page,
                                  std::optional<uint32_t> header_row,
                                  std::vector<model::Warning>& warnings) {
  // header_row is zero-based, hence the + 1 in the message; 64-bit arithmetic keeps the largest
  // row from wrapping to 0.
  if (!header_row)
    return;
  warnings.push_back(
      model::Warning{"Sheet '" + std::string(name) +
                         "' has no native SpreadsheetML table metadata; treating row " +
                         std::to_string(uint64_t{*header_row} + 1) +
                         " as a header via all-string fallback heuristic",
                     page, model::WarningKind::HeuristicInference});
}

// Returns the smallest grid (rows, cols) holding every commented cell; e.g. a note at C5 (row 4,
// col 2) gives {5, 3}. Positions are capped one below the maximum so the + 1 cannot overflow. No
// comments give {0, 0}.
types::CellPosition comment_bounds(const types::SheetNativeMetadata& metadata) {
  constexpr uint32_t kCap = std::numeric_limits<uint32_t>::max() - 1;
  uint32_t rows = 0, cols = 0;
  for (const auto& [position, text] : metadata.comments) {
    rows = std::max(rows, std::min(position.first, kCap) + 1);
    cols = std::max(cols, std::min(position.second, kCap) + 1);
  }
  return {rows, cols};
}

}  // namespace kivo::formats::xlsx::sheets
