#pragma once
// Lists and tables: list items carry their nesting depth and ordering, table cells their grid
// position with row and column spans; both from native elements or from structural roles.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/html/dom.hpp"
#include "formats/html/structure.hpp"
#include "formats/html/types.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::html {

// Spans above this are clamped to it, with a warning.
inline constexpr std::uint32_t kMaxTableSpan = 256;

void walk_list_container(const Node& element, const RenderContext& context, WalkState& state,
                         std::vector<model::Primitive>& primitives,
                         std::vector<model::Warning>& warnings, bool ordered_by_tag);
void walk_list_item(const Node& element, const RenderContext& context, WalkState& state,
                    std::vector<model::Primitive>& primitives,
                    std::vector<model::Warning>& warnings);
// Top captions, the rows, bottom captions, then the images found in the table's cells.
void walk_table_container(const Node& element, const RenderContext& context, WalkState& state,
                          std::vector<model::Primitive>& primitives,
                          std::vector<model::Warning>& warnings);
void walk_table_row_group(const Node& element, const RenderContext& context, WalkState& state,
                          std::vector<model::Primitive>& primitives,
                          std::vector<model::Warning>& warnings, bool header);
void walk_table_row(const Node& element, const RenderContext& context, WalkState& state,
                    std::vector<model::Primitive>& primitives,
                    std::vector<model::Warning>& warnings);
// One cell: its text (nested lists and tables included) as one block. A header cell carries a
// TableHeader hint and then its TableCell hint. The images inside it follow the table.
void walk_table_cell(const Node& element, const RenderContext& context, WalkState& state,
                     std::vector<model::Primitive>& primitives,
                     std::vector<model::Warning>& warnings, bool header);
// A caption that is not a direct child of a table.
void walk_table_caption(const Node& element, const RenderContext& context, WalkState& state,
                        std::vector<model::Primitive>& primitives);

// A row or column span: absent, empty or unparsable gives 1; 0 and values above kMaxTableSpan are
// clamped with a TruncatedContent warning naming the attribute and the cell's position.
[[nodiscard]] std::uint32_t parse_table_span(std::optional<std::string_view> value,
                                             std::string_view name, std::uint32_t row,
                                             std::uint32_t col,
                                             std::vector<model::Warning>& warnings);

// Walks an element that carries a structural role with the list and table machinery.
void handle_structure_role(RoleInfo role, const Node& element, const RenderContext& context,
                           WalkState& state, std::vector<model::Primitive>& primitives,
                           std::vector<model::Warning>& warnings);

}  // namespace kivo::formats::html
