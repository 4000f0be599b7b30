/*
 * Buffers the primitives of each open w:tbl until it closes, keeping a row and column cursor that
 * gridBefore, gridSpan and vMerge move or widen. Vertical merges are kept per column range in
 * VerticalMergeColumns, so a continuing cell finds the cell above that restarted the merge and
 * lengthens its rowspan. Open tables form a stack on the walk. A nested table, up to
 * kMaxFlattenedTableDepth, hands its cells to the enclosing table when it ends; deeper tables are
 * only counted. Only the outermost table writes its primitives, with their cell hints, to the
 * walk's output.
 */
#include "formats/docx/body/tables.hpp"

#include <algorithm>
#include <limits>

#include "formats/docx/body/paragraphs.hpp"
#include "formats/docx/body/walk_context.hpp"
#include "formats/xml_utils.hpp"
#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::docx::body {

namespace {

using model::SemanticHint;
using model::str_cat;
using model::WarningKind;
using HK = model::HintKind;

// Row counts, spans and counters stop at the largest uint32 instead of wrapping.
uint32_t saturating_increment(uint32_t value) {
  return model::saturating_add<uint32_t>(value, 1);
}

// Used for path lengths and table ids, which are wider than the 32-bit fields of the hints.
uint32_t clamp_u32(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

// ranges_ maps the first column of each range to its Range, whose end is exclusive. Splitting cuts
// the range that strictly contains column into two pieces with the same record: [2,5) split at 3
// becomes [2,3) and [3,5). A column at a range's start, in a gap, or past the uint32 keys changes
// nothing.
void VerticalMergeColumns::split_at(uint64_t column) {
  if (column > std::numeric_limits<uint32_t>::max() || ranges_.empty())
    return;
  // upper_bound finds the first range starting after column, so the range just before it is the
  // only one that can hold column.
  auto after = ranges_.upper_bound(static_cast<uint32_t>(column));
  if (after == ranges_.begin())
    return;
  auto holder = std::prev(after);
  if (holder->first < column && holder->second.end > column) {
    Range tail = holder->second;
    holder->second.end = column;
    ranges_.emplace(static_cast<uint32_t>(column), tail);
  }
}

// Both ends are split first, so every range inside [first, end) can be erased whole and the pieces
// outside keep their record. For example, [0,4) holding A, assigned [2,3) with B, leaves [0,2) A,
// [2,3) B and [3,4) A. An empty or reversed span assigns nothing.
void VerticalMergeColumns::assign(uint32_t first, uint64_t end, Record record) {
  if (end <= first)
    return;
  split_at(first);
  split_at(end);
  auto from = ranges_.lower_bound(first);
  // An end past the uint32 keys cannot be a key, so everything from first onward is erased.
  auto to = end > std::numeric_limits<uint32_t>::max()
                ? ranges_.end()
                : ranges_.lower_bound(static_cast<uint32_t>(end));
  ranges_.erase(from, to);
  ranges_.emplace(first, Range{end, record});
}

// Returns the record of the range whose [start, end) holds column. A column before the first
// range, in a gap, or at or past a range's end gets nothing.
std::optional<VerticalMergeColumns::Record> VerticalMergeColumns::find(uint32_t column) const {
  auto after = ranges_.upper_bound(column);
  if (after == ranges_.begin())
    return std::nullopt;
  auto holder = std::prev(after);
  if (holder->second.end <= column)
    return std::nullopt;
  return holder->second.record;
}

// Only the column and the header flag reset here. The row advances in end_row, so all cells of a
// row share its number.
void ActiveTableState::start_row() {
  column_ = 0;
  row_is_header_ = false;
}

void ActiveTableState::skip_columns(uint32_t count) {
  column_ = model::saturating_add<uint32_t>(column_, count);
}

void ActiveTableState::end_row() {
  row_ = saturating_increment(row_);
}

// current_cell_ stays empty until a primitive or a vertical-merge role needs a buffered cell.
void ActiveTableState::start_cell() {
  in_cell_ = true;
  role_ = VMergeRole::None;
  span_ = 1;
  current_cell_.reset();
}

// The column moves by the cell's span, or by one for a span of zero, so the next cell starts past
// every grid column this one covered.
void ActiveTableState::end_cell() {
  in_cell_ = false;
  role_ = VMergeRole::None;
  column_ = model::saturating_add<uint32_t>(column_, std::max<uint32_t>(span_, 1));
  span_ = 1;
  current_cell_.reset();
}

// Returns the path of enclosing cells plus the current one, for a table opening inside it. The new
// step's depth is one more than the number of steps above, so the outermost cell has depth 1.
std::optional<std::vector<TableContainmentStep>> ActiveTableState::current_flattened_child_context()
    const {
  if (!in_cell_)
    return std::nullopt;
  std::vector<TableContainmentStep> path = path_;
  path.push_back(TableContainmentStep{table_id_, row_, column_, clamp_u32(path_.size() + 1)});
  return path;
}

// The key names the table id and grid position, so warnings are grouped per cell.
std::optional<WarningScope> ActiveTableState::current_cell_warning_scope() const {
  if (!in_cell_)
    return std::nullopt;
  const std::string row = std::to_string(row_);
  const std::string column = std::to_string(column_);
  return WarningScope{str_cat("table:", std::to_string(table_id_), ":", row, ":", column),
                      str_cat("table cell (", row, ", ", column, ")")};
}

// Buffers a new cell at the cursor with rowspan 1 and the current span. A cell with a vMerge role
// is also recorded over every column it spans, so a continue cell below any of those columns finds
// it. restart records whether that cell began a merge.
size_t ActiveTableState::open_cell(bool restart) {
  const uint32_t span = std::max<uint32_t>(span_, 1);
  cells_.push_back(BufferedTableCell{{}, row_, column_, 1, span, row_is_header_});
  const size_t index = cells_.size() - 1;
  if (role_ != VMergeRole::None)
    vmerge_.assign(column_, uint64_t{column_} + span, {index, restart});
  return index;
}

// Runs once per cell: once current_cell_ is set, later calls return at once. A restart opens its
// cell right away so continue cells can find it even if it stays empty. A cell without a role
// leaves the buffering to push_pending_primitive.
void ActiveTableState::finalize_current_cell_properties(WalkContext& walk) {
  if (current_cell_)
    return;
  const uint32_t span = std::max<uint32_t>(span_, 1);
  switch (role_) {
    case VMergeRole::Restart: current_cell_ = open_cell(true); return;
    case VMergeRole::None: return;
    case VMergeRole::Continue: break;
  }
  const WarningScope story = media_ambiguity_story_scope(walk.story, std::nullopt, walk.page);
  const WarningScope full = walk.scope(std::nullopt);
  auto warn_without_restart = [&] {
    walk.diagnostics.push_unique(
        str_cat("vmerge_without_restart:", story.key),
        str_cat("DOCX ", full.location,
                " continues a vertical merge without a matching restart cell"),
        walk.page, WarningKind::PartialExtraction);
    walk.diagnostics.record(story, walk.page, ScopedIssueKind::VerticalMergeWithoutRestart);
  };
  // A continue cell with no record above it warns and opens a cell of its own, recorded as not
  // restarting, so further continue cells below join it. A cell that joins such a record warns
  // again.
  const std::optional<VerticalMergeColumns::Record> record = vmerge_.find(column_);
  if (!record) {
    warn_without_restart();
    current_cell_ = open_cell(false);
    return;
  }
  if (!record->restart)
    warn_without_restart();
  // The continue cell gets no buffered cell of its own: the restart cell's rowspan grows by one
  // and the content goes there. A different span only warns, and the restart cell keeps its
  // colspan.
  BufferedTableCell& cell = cells_[record->cell];
  if (span != cell.colspan) {
    const std::string current = std::to_string(span);
    const std::string restart = std::to_string(cell.colspan);
    walk.diagnostics.push_unique(
        str_cat("vmerge_colspan_mismatch:", story.key, ":", current, ":", restart),
        str_cat("DOCX ", full.location, " continues a vertical merge with colspan ", current,
                " but the restart cell used colspan ", restart),
        walk.page, WarningKind::PartialExtraction);
    walk.diagnostics.record(story, walk.page, ScopedIssueKind::VerticalMergeColspanMismatch);
  }
  cell.rowspan = saturating_increment(cell.rowspan);
  current_cell_ = record->cell;
}

// Outside a cell nothing counts as empty. A cell with no buffered cell yet has had no content, and
// a restart cell with no primitives is empty too. A continue cell is never reported empty, so it
// gets no placeholder.
bool ActiveTableState::current_cell_is_empty() const {
  if (!in_cell_)
    return false;
  if (!current_cell_)
    return true;
  return role_ == VMergeRole::Restart && cells_[*current_cell_].primitive_indexes.empty();
}

// A cell without a vMerge role gets its buffered cell here, at its first primitive.
void ActiveTableState::push_pending_primitive(model::Primitive primitive) {
  if (!current_cell_) {
    const uint32_t span = std::max<uint32_t>(span_, 1);
    cells_.push_back(BufferedTableCell{{}, row_, column_, 1, span, row_is_header_});
    current_cell_ = cells_.size() - 1;
  }
  primitives_.push_back(std::move(primitive));
  cells_[*current_cell_].primitive_indexes.push_back(primitives_.size() - 1);
}

// Each primitive of the closing nested table gets a containment hint and a flattened hint for
// every enclosing cell on its path. Its cells keep their own row and column, but their primitive
// indexes move by the parent's primitive count, because its primitives are appended after the
// parent's. Both buffers end empty.
void ActiveTableState::append_into_parent(ActiveTableState& parent) {
  for (model::Primitive& primitive : primitives_) {
    for (const TableContainmentStep& step : path_) {
      push_hint_once(primitive, HK::ContainedInTableCell{step.row, step.column, step.depth});
      push_hint_once(primitive, HK::FlattenedFromTableCell{step.row, step.column, step.depth});
    }
  }
  const size_t shift = parent.primitives_.size();
  for (BufferedTableCell& cell : cells_) {
    for (size_t& index : cell.primitive_indexes)
      index += shift;
    parent.cells_.push_back(std::move(cell));
  }
  std::move(primitives_.begin(), primitives_.end(), std::back_inserter(parent.primitives_));
  primitives_.clear();
  cells_.clear();
}

// The outermost table's path is empty, so the depth here is 0. Any TableCell or TableHeader hint
// already on a primitive is removed first, leaving only the set added by this flush.
void ActiveTableState::flush_pending_primitives(model::Chunked<model::Primitive>& output) {
  const uint32_t depth = clamp_u32(path_.size());
  // Each w:tbl is a table of its own, also right after another one (a title table of one cell
  // over a table whose grid starts at the same cell): its cells carry its number.
  const uint32_t table = clamp_u32(table_id_);
  for (const BufferedTableCell& cell : cells_) {
    for (size_t index : cell.primitive_indexes) {
      model::Primitive& primitive = primitives_[index];
      std::erase_if(primitive.hints, [](const SemanticHint& hint) {
        return hint.kind.is<HK::TableCell>() || hint.kind.is<HK::TableHeader>();
      });
      push_hint_once(primitive, HK::ContainedInTableCell{cell.row, cell.column, depth});
      // A header cell is marked by its header hint and placed by its cell hint, so that a second
      // header row stays a row of its own and a spanning header cell keeps its span.
      if (cell.is_header)
        push_hint_once(primitive, HK::TableHeader{cell.column});
      push_hint_once(primitive,
                     HK::TableCell{cell.row, cell.column, cell.rowspan, cell.colspan, table});
    }
  }
  for (model::Primitive& primitive : primitives_)
    output.push_back(std::move(primitive));
  primitives_.clear();
  cells_.clear();
}

// The first well-formed val attribute decides: "restart" starts a merge and any other value
// continues one. A w:vMerge with no val continues too.
VMergeRole parse_docx_vmerge_role(const xml::Event& tag) {
  for (const xml::Attribute& attribute : tag.attributes()) {
    if (attribute.malformed() || xml_utils::local_name(attribute.qname) != "val")
      continue;
    return xml_utils::attr_value(attribute) == "restart" ? VMergeRole::Restart
                                                         : VMergeRole::Continue;
  }
  return VMergeRole::Continue;
}

// Once the stack holds kMaxFlattenedTableDepth tables, further table starts are only counted in
// suppressed_table_depth so their ends can be matched. The warning is given only for the first
// table past the limit. Until the count drops back to zero, row and cell events are ignored.
void handle_docx_table_start(WalkContext& walk) {
  if (walk.suppressed_table_depth > 0 || walk.tables.size() >= kMaxFlattenedTableDepth) {
    if (walk.suppressed_table_depth == 0) {
      const WarningScope scope = walk.scope(std::nullopt);
      walk.diagnostics.push_unique(
          str_cat("nested_table_depth_limit:", scope.key),
          str_cat("DOCX ", scope.location, " nests tables more than ",
                  std::to_string(kMaxFlattenedTableDepth),
                  " levels deep; deeper tables are read as the content of their enclosing cell"),
          walk.page, WarningKind::TruncatedContent);
    }
    walk.suppressed_table_depth = saturating_increment(walk.suppressed_table_depth);
    return;
  }
  std::vector<TableContainmentStep> path;
  if (!walk.tables.empty()) {
    // The enclosing cell takes its place in its own grid before the nested table's cells.
    if (walk.tables.back().current_cell_is_empty())
      walk.deliver(empty_cell_primitive(walk));
    // A nested table opened outside any cell of the enclosing table gets an empty path. It then
    // gets no flattening warning or summary, but its cells still go to the parent when it ends.
    if (auto child = walk.tables.back().current_flattened_child_context())
      path = std::move(*child);
  }
  if (!path.empty()) {
    const std::string story_location =
        docx_story_scope_location(walk.story, std::nullopt, walk.page);
    const TableContainmentStep& last = path.back();
    const std::string row = std::to_string(last.row);
    const std::string column = std::to_string(last.column);
    walk.diagnostics.push_unique(
        str_cat("nested_table_flattened:", story_location, ":", row, ":", column),
        str_cat("DOCX ", story_location, " table cell (", row, ", ", column,
                ") contains a nested table; inner table semantics are preserved, but parent cell "
                "containment is flattened in the Primitive layer"),
        walk.page, WarningKind::PartialExtraction);
    // The summary is keyed by the outermost cell on the path, so every table nested at any depth
    // under one top-level cell adds to one count, and max_depth keeps the deepest level.
    const TableContainmentStep& first = path.front();
    auto [entry, inserted] = walk.flattening.try_emplace({first.table_id, first.row, first.column});
    if (inserted) {
      entry->second.location = str_cat(story_location, " table cell (", std::to_string(first.row),
                                       ", ", std::to_string(first.column), ")");
      entry->second.page = walk.page;
    }
    entry->second.count = saturating_increment(entry->second.count);
    entry->second.max_depth = std::max(entry->second.max_depth, last.depth);
  }
  // Ids come from the walk's counter, so each w:tbl, nested or not, gets its own number until the
  // counter saturates.
  walk.tables.emplace_back(walk.next_table_id, std::move(path));
  walk.next_table_id = model::saturating_add<uint64_t>(walk.next_table_id, 1);
}

// Suppressed ends are used up first, matching the starts counted in handle_docx_table_start. An
// end with no open table is ignored.
void handle_docx_table_end(WalkContext& walk) {
  if (walk.suppressed_table_depth > 0) {
    --walk.suppressed_table_depth;
    return;
  }
  if (walk.tables.empty())
    return;
  // Moved off the stack before merging, because append_into_parent writes into whatever is then
  // the back of the stack.
  ActiveTableState table = std::move(walk.tables.back());
  walk.tables.pop_back();
  if (!walk.tables.empty())
    table.append_into_parent(walk.tables.back());
  else
    table.flush_pending_primitives(walk.output);
}

// Row and cell events are ignored while a table is suppressed, so the tracked table's cursor does
// not move.
void handle_docx_row_start(WalkContext& walk) {
  if (walk.suppressed_table_depth == 0 && !walk.tables.empty())
    walk.tables.back().start_row();
}

void handle_docx_row_end(WalkContext& walk) {
  if (walk.suppressed_table_depth == 0 && !walk.tables.empty())
    walk.tables.back().end_row();
}

void handle_docx_cell_start(WalkContext& walk) {
  if (walk.suppressed_table_depth == 0 && !walk.tables.empty())
    walk.tables.back().start_cell();
}

// Properties are finalized here as well, for cells that had no content: a continue cell still
// lengthens its restart cell's rowspan, and an empty restart cell is opened before its
// placeholder. The placeholder goes in before end_cell, which moves the column and drops the
// current cell.
void handle_docx_cell_end(WalkContext& walk) {
  if (walk.suppressed_table_depth > 0 || walk.tables.empty())
    return;
  ActiveTableState& table = walk.tables.back();
  table.finalize_current_cell_properties(walk);
  if (table.current_cell_is_empty())
    walk.deliver(empty_cell_primitive(walk));
  table.end_cell();
}

// gridSpan widens the current cell, and gridBefore moves the cursor that many columns. A missing
// or non-decimal val is ignored.
void apply_docx_table_property(WalkContext& walk, std::string_view local, const xml::Event& tag) {
  if (walk.suppressed_table_depth > 0 || walk.tables.empty())
    return;
  ActiveTableState& table = walk.tables.back();
  if (local == "vMerge") {
    table.set_vmerge_role(parse_docx_vmerge_role(tag));
  } else if (local == "gridSpan" || local == "gridBefore") {
    if (std::optional<std::string> value = xml_utils::attr_by_local_name(tag, "val")) {
      if (std::optional<uint32_t> count = xml_utils::parse_decimal_u32(*value)) {
        if (local == "gridSpan")
          table.set_span(*count);
        else
          table.skip_columns(*count);
      }
    }
  }
}

// Unlike the other handlers it does not check suppressed_table_depth, so inside a suppressed table
// it acts on the innermost tracked table's current cell.
void finalize_active_table_cell_properties(WalkContext& walk) {
  if (!walk.tables.empty())
    walk.tables.back().finalize_current_cell_properties(walk);
}

// A single nested table at depth 1 already has its own warning, so a summary is added only for a
// cell that needed two or more nested tables or nesting two levels deep. The map is then cleared
// so a later call does not report the same tables again.
void append_flattening_summaries(WalkContext& walk) {
  for (const auto& [key, summary] : walk.flattening) {
    if (summary.count < 2 && summary.max_depth < 2)
      continue;
    walk.diagnostics.add(
        str_cat("DOCX ", summary.location, " required flattening of ",
                std::to_string(summary.count), " nested tables up to depth ",
                std::to_string(summary.max_depth),
                "; inner cell semantics are preserved, but full table containment is lost in the "
                "Primitive layer"),
        summary.page, WarningKind::PartialExtraction);
  }
  walk.flattening.clear();
}

}  // namespace kivo::formats::docx::body
