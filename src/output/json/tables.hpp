#pragma once
// Table branch of the JSON element objects: "rows", "cols", text grids "headers" and "data",
// and, when a cell spans, the list of cell objects.

#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace kivo::model {
struct DocumentNode;
}

namespace kivo::output::json {
class TextWriter;
}

namespace kivo::output::json::nodes {
class ElementCounter;
}

namespace kivo::output::json::tables {

// Adds the keys of a table node to `table_object` (which already holds its common keys). Cell
// ids, when a cell spans, are requested from `counter` for the table's page in collection order.
void add_table_keys(nlohmann::json& table_object, const model::DocumentNode& table_node,
                    nodes::ElementCounter& counter);

// "rows" and "cols" of a table node (what add_table_keys adds besides the lists).
void add_table_counts(nlohmann::json& table_object, const model::DocumentNode& table_node);

// The lists add_table_keys adds ("cells", "data", "headers"), written as text one cell or row at
// a time, so that a table of a million cells is never held as JSON values. Refers to the node,
// which must outlive it.
class TableLists {
 public:
  explicit TableLists(const model::DocumentNode& table_node);
  ~TableLists();

  // True when "cells" is written (a cell spans).
  bool has_cells() const;
  // The value of "cells"; cell ids are requested from `counter` in collection order.
  void write_cells(nodes::ElementCounter& counter, TextWriter& writer) const;
  // The value of "data".
  void write_data(TextWriter& writer) const;
  // The value of "headers".
  void write_headers(TextWriter& writer) const;

 private:
  struct Parts;
  const model::DocumentNode& table_node_;
  std::unique_ptr<Parts> parts_;  // null when the node is not a table
};

}  // namespace kivo::output::json::tables
