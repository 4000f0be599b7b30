#pragma once
// Table branch of the JSON element objects: "rows", "cols", text grids "headers" and "data",
// and, when a cell spans, the list of cell objects.

#include <nlohmann/json_fwd.hpp>

namespace kivo::model {
struct DocumentNode;
}

namespace kivo::output::json::nodes {
class ElementCounter;
}

namespace kivo::output::json::tables {

// Adds the keys of a table node to `table_object` (which already holds its common keys). Cell
// ids, when a cell spans, are requested from `counter` for the table's page in collection order.
void add_table_keys(nlohmann::json& table_object, const model::DocumentNode& table_node,
                    nodes::ElementCounter& counter);

}  // namespace kivo::output::json::tables
