#pragma once
// Table semantics for the body walk. Tables have no geometry of their own here: their paragraphs and
// media lie on the story's vertical flow. While a table is open, everything produced inside it is
// buffered with the grid cell it belongs to; when the outermost table closes, every buffered
// primitive gets its TableCell (with TableHeader before it in a header row) and ContainedInTableCell
// hints and goes to the output in production order. Nested tables are flattened into their
// outermost table, their containment path recorded in ContainedInTableCell and
// FlattenedFromTableCell hints.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "formats/docx/body/warnings.hpp"
#include "formats/xml/tokenizer.hpp"
#include "model/chunked.hpp"
#include "model/primitives.hpp"

namespace kivo::formats::docx::body {

struct WalkContext;

// Open tables allowed at once: a table nested deeper is not given a grid of its own, its content
// joins the enclosing cell at this depth. Each level adds two hints to every primitive below
// it and moves the primitives once more, so an unbounded depth makes decoding quadratic in its size.
inline constexpr size_t kMaxFlattenedTableDepth = 64;

enum class VMergeRole : uint8_t { None, Restart, Continue };

// One enclosing cell of a nested table; depth 1 is the outermost enclosing cell.
struct TableContainmentStep {
  uint64_t table_id = 0;
  uint32_t row = 0;
  uint32_t column = 0;
  uint32_t depth = 0;
};

struct BufferedTableCell {
  std::vector<size_t> primitive_indexes;  // into the table's buffered primitives
  uint32_t row = 0;
  uint32_t column = 0;
  uint32_t rowspan = 1;
  uint32_t colspan = 1;
  bool is_header = false;
};

// Grid columns -> the cell a vertical merge continues into. Spans are recorded as column ranges, so
// a w:gridSpan of any size costs one entry.
class VerticalMergeColumns {
 public:
  struct Record {
    size_t cell = 0;       // index into the table's buffered cells
    bool restart = false;  // opened by a w:vMerge restart
  };
  // Records `record` for columns first .. end - 1, replacing what those columns held.
  void assign(uint32_t first, uint64_t end, Record record);
  std::optional<Record> find(uint32_t column) const;

 private:
  struct Range {
    uint64_t end = 0;  // exclusive
    Record record;
  };
  void split_at(uint64_t column);
  std::map<uint32_t, Range> ranges_;  // keyed by first column; ranges never overlap
};

// One open table.
class ActiveTableState {
 public:
  ActiveTableState(uint64_t table_id, std::vector<TableContainmentStep> path)
      : table_id_(table_id), path_(std::move(path)) {}

  uint64_t table_id() const { return table_id_; }
  const std::vector<TableContainmentStep>& path() const { return path_; }
  bool in_cell() const { return in_cell_; }

  void start_row();
  void end_row();
  void start_cell();
  void end_cell();
  void set_row_is_header(bool header) { row_is_header_ = header; }
  void set_span(uint32_t span) { span_ = span == 0 ? 1 : span; }
  // w:gridBefore: the row's first cell starts `count` grid columns further right.
  void skip_columns(uint32_t count);
  void set_vmerge_role(VMergeRole role) { role_ = role; }

  // Containment path for a table starting in the current cell; none between cells.
  std::optional<std::vector<TableContainmentStep>> current_flattened_child_context() const;
  // ("table:{id}:{row}:{column}", "table cell ({row}, {column})") inside a cell; none between cells.
  std::optional<WarningScope> current_cell_warning_scope() const;

  // True inside a cell that has received nothing and does not continue a vertical merge.
  bool current_cell_is_empty() const;
  // Settles the current cell from its span and vertical-merge role (once per cell).
  void finalize_current_cell_properties(WalkContext& walk);
  // Buffers a primitive in the current cell, opening a cell when none is current.
  void push_pending_primitive(model::Primitive primitive);
  // Moves this nested table's primitives and cells into `parent` with its containment hints.
  void append_into_parent(ActiveTableState& parent);
  // Gives every buffered primitive its cell hints, numbered with this table's id, and appends them
  // all to `output`.
  void flush_pending_primitives(model::Chunked<model::Primitive>& output);

 private:
  size_t open_cell(bool restart);

  uint64_t table_id_ = 0;
  std::vector<TableContainmentStep> path_;
  std::optional<size_t> current_cell_;
  std::vector<model::Primitive> primitives_;
  std::vector<BufferedTableCell> cells_;
  VerticalMergeColumns vmerge_;
  uint32_t row_ = 0;
  uint32_t column_ = 0;
  uint32_t span_ = 1;
  bool row_is_header_ = false;
  bool in_cell_ = false;
  VMergeRole role_ = VMergeRole::None;
};

// Per outermost enclosing cell: how many nested tables were flattened into it and how deep.
struct NestedTableFlatteningSummary {
  std::string location;
  uint32_t page = 0;
  uint32_t count = 0;
  uint32_t max_depth = 0;
};
using FlatteningSummaries =
    std::map<std::tuple<uint64_t, uint32_t, uint32_t>, NestedTableFlatteningSummary>;

// The first attribute with local name "val": "restart" is Restart, anything else Continue; none
// gives Continue.
VMergeRole parse_docx_vmerge_role(const xml::Event& tag);

// A w:tbl start. Tables beyond kMaxFlattenedTableDepth are counted, not opened (one warning).
void handle_docx_table_start(WalkContext& walk);
// A w:tbl end: the innermost table goes into its parent, or to the output when it is outermost.
void handle_docx_table_end(WalkContext& walk);
// w:tr, w:tc starts and ends; ignored without an open table. A cell that ends without content
// gets an empty text primitive, so rows of empty cells stay in the grid.
void handle_docx_row_start(WalkContext& walk);
void handle_docx_row_end(WalkContext& walk);
void handle_docx_cell_start(WalkContext& walk);
void handle_docx_cell_end(WalkContext& walk);
// A child of w:tcPr or w:trPr: acts on "vMerge", "gridSpan" and "gridBefore" of the innermost table.
void apply_docx_table_property(WalkContext& walk, std::string_view local, const xml::Event& tag);
// Settles the innermost table's current cell, when a table is open.
void finalize_active_table_cell_properties(WalkContext& walk);
// The flattening summaries in key order: entries that flattened 2 or more tables, or reached depth 2.
void append_flattening_summaries(WalkContext& walk);

}  // namespace kivo::formats::docx::body
