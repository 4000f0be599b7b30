/*
 * Walks lists and tables, from native elements or from structural roles, and turns items and cells
 * into text blocks that carry ListItem, TableCell and TableHeader hints. A list pushes a ListFrame
 * on state.list_stack, and the items below it read their depth and ordering from that frame. A
 * table pushes a TableContext on state.table_stack, which holds the current row and column, the
 * columns covered by spans, the header flag of the current row group and the images taken out of
 * cells. A table's parts must run in order: walk_table_row resets the column and moves to the
 * first free one, each walk_table_cell marks its spans and advances, and finish_row closes the
 * row. Cells found outside any table are still emitted, at row, column and table number 0.
 */
#include "formats/html/structures.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "formats/html/blocks.hpp"
#include "formats/html/render.hpp"
#include "formats/html/runs.hpp"
#include "formats/html/text_collect.hpp"
#include "formats/html/walker.hpp"
#include "formats/xml_utils.hpp"
#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::html {
namespace {

using model::HintKind;
using model::SemanticHint;

// The new list's depth is the number of lists already open, so an outermost list has depth 0 and a
// list inside it has depth 1.
std::uint8_t next_list_depth(const WalkState& state) {
  return model::saturating_narrow<std::uint8_t>(state.list_stack.size());
}

void walk_list_frame(const Node& element, const RenderContext& context, WalkState& state,
                     std::vector<model::Primitive>& primitives,
                     std::vector<model::Warning>& warnings, bool ordered) {
  // The frame is pushed before the walk so that items below read this list's depth and ordering.
  // It is popped afterwards so that a sibling list starts again at the outer depth.
  state.list_stack.push_back(ListFrame{ordered, next_list_depth(state)});
  // Text set straight into the list, outside its items (invalid but common markup), is shown by
  // browsers: it is kept as blocks of its own between the items.
  walk_text_runs(element, context, state, primitives, warnings, true);
  state.list_stack.pop_back();
}

void warn_row_spans_cut_once(WalkState& state, std::vector<model::Warning>& warnings,
                             std::uint32_t row, std::uint32_t covered_end) {
  // Once the flag is set, later cuts in any table walked with this state add no warning.
  if (state.row_spans_cut_warned)
    return;
  state.row_spans_cut_warned = true;
  warnings.push_back(model::Warning{
      model::str_cat("HTML table row spans were cut at row ", std::to_string(row),
                     ": the rows above covered its columns up to column ",
                     std::to_string(covered_end),
                     ", far past the columns any row holds; its cells and those below are kept, "
                     "placed as if the spans ended there"),
      0u, model::WarningKind::TruncatedContent});
}

bool is_caption(const Node& child) {
  return tag_of(child) == GUMBO_TAG_CAPTION ||
         structural_role(child).role == StructureRole::Caption;
}

// The caption-side of a caption's own style: the last declaration wins; none means top.
bool is_bottom_caption(const Node& caption, WalkState& state,
                       std::vector<model::Warning>& warnings) {
  bool bottom = false;
  if (const auto style = attribute(caption, "style"))
    for_each_style_declaration(*style, [&](std::string_view name, std::string_view value) {
      if (name != "caption-side")
        return;
      // The flag follows the last caption-side declaration.
      // "caption-side:bottom;caption-side:left" ends at top, and the unsupported value is
      // reported.
      bottom = value == "bottom";
      if (value != "top" && value != "bottom")
        report_render_limitation(state, warnings, model::str_cat("caption-side:", value),
                                 model::str_cat("HTML CSS caption-side:", value,
                                                " is outside the supported rendered subset and "
                                                "was ignored"));
    });
  return bottom;
}

void emit_captions(const Node& table, const RenderContext& context, WalkState& state,
                   std::vector<model::Primitive>& primitives, std::vector<model::Warning>& warnings,
                   bool bottom) {
  // Called once for each side, so each direct caption child is emitted once, either before the
  // rows or after them. A caption deeper down is left to walk_table_caption.
  for (const Node* child : children_of(table)) {
    if (!is_element(*child) || !is_caption(*child) ||
        is_bottom_caption(*child, state, warnings) != bottom)
      continue;
    // A caption with empty text emits nothing. Otherwise its text goes out as a block with default
    // fallback semantics and the caption's link hints.
    BlockText collected = collect_block_text(*child, context);
    if (!collected.text.empty())
      emit_fallback_text_block(std::move(collected.text), context, state, primitives,
                               FallbackSemantics{}, std::move(collected.links));
  }
}

void emit_cell_image(const CellImage& image, WalkState& state,
                     std::vector<model::Primitive>& primitives) {
  emit_image(*image.element, state, primitives);
  if (image.link)
    primitives.back().hints.push_back(*image.link);
}

void walk_row_group(const Node& element, const RenderContext& context, WalkState& state,
                    std::vector<model::Primitive>& primitives,
                    std::vector<model::Warning>& warnings, bool header) {
  // Outside any table there is no header flag to set, so the children are simply walked.
  if (state.table_stack.empty()) {
    walk_children(element, context, state, primitives, warnings);
    return;
  }
  // The enclosing flag is saved and restored, so a header group's bold header state covers only
  // its own rows, and rows after it outside any group are not headers.
  const bool outer = state.table_stack.back().in_header;
  state.table_stack.back().in_header = header;
  walk_children(element, context, state, primitives, warnings);
  // The walk below may have pushed and popped nested tables, never this one.
  state.table_stack.back().in_header = outer;
}

// Every img below a cell, in document order, with the Link hint it takes from a link around it,
// is kept for after the table (an image between two cells would end the table); outside a table
// it is emitted at once. Hidden and skipped subtrees are passed over.
void take_nested_images(const Node& cell, WalkState& state,
                        std::vector<model::Primitive>& primitives) {
  ImageLinks image_links;
  for_each_visible_element_below(cell, [&](const Node& child, const Node* link) {
    if (tag_of(child) != GUMBO_TAG_IMG)
      return false;
    CellImage image{&child, image_links.take(link, child)};
    // Outside a table there is nothing to defer to, so the image follows the cell's text at once.
    if (state.table_stack.empty())
      emit_cell_image(image, state, primitives);
    else
      state.table_stack.back().cell_images.push_back(std::move(image));
    return true;
  });
}

}  // namespace

void walk_list_container(const Node& element, const RenderContext& context, WalkState& state,
                         std::vector<model::Primitive>& primitives,
                         std::vector<model::Warning>& warnings, bool ordered_by_tag) {
  // The list is ordered by its tag, or when the context's list_ordered equals true; an unset or
  // false value leaves it unordered.
  walk_list_frame(element, context, state, primitives, warnings,
                  ordered_by_tag || context.list_ordered == true);
}

void walk_list_item(const Node& element, const RenderContext& context, WalkState& state,
                    std::vector<model::Primitive>& primitives,
                    std::vector<model::Warning>& warnings) {
  // An item outside any list takes depth 0 and its ordering from the context; inside a list it
  // takes the innermost frame.
  ListFrame frame{context.list_ordered == true, 0};
  if (!state.list_stack.empty())
    frame = state.list_stack.back();
  BlockText collected = collect_block_text(element, context);
  if (!collected.text.empty()) {
    BlockStyle style;
    style.hint = SemanticHint::from_format(HintKind::ListItem{frame.depth, frame.ordered, {}});
    style.more_hints = std::move(collected.links);
    // The indent grows with depth: depth 0 gives x 0.03 and width 0.97, and depth 2 gives x 0.09
    // and width 0.91.
    style.x = static_cast<float>(frame.depth + 1) * 0.03f;
    style.width = 1.0f - style.x;
    style.y = take_block_y(state);
    emit_text_with_hint(std::move(collected.text), context, state, primitives, std::move(style));
  }
  // Runs after the item's block is emitted, so whatever it emits follows the item's text.
  walk_left_out(element, context, state, primitives, warnings);
}

void walk_table_container(const Node& element, const RenderContext& context, WalkState& state,
                          std::vector<model::Primitive>& primitives,
                          std::vector<model::Warning>& warnings) {
  // Outermost tables are numbered from 1, apart from the 0 of cells outside any table; a table
  // walked inside another takes the outermost one's number.
  if (state.table_stack.empty())
    state.tables = model::saturating_add(state.tables, 1u);
  // The second outermost table gets 2, and a table nested inside it also gets 2, so cells of the
  // nested table share the outer table's number.
  const std::uint32_t number =
      state.table_stack.empty() ? state.tables : state.table_stack.front().number;
  state.table_stack.emplace_back();
  state.table_stack.back().number = number;
  emit_captions(element, context, state, primitives, warnings, false);
  // Text nodes set straight into the table are not walked; only element children other than
  // captions go through walk_node.
  for (const Node* child : children_of(element))
    if (is_element(*child) && !is_caption(*child))
      walk_node(*child, context, state, primitives, warnings);
  emit_captions(element, context, state, primitives, warnings, true);
  // The images are moved out before the pop, which destroys the context. Emitting them after the
  // pop keeps them out of the table's run of cells.
  const std::vector<CellImage> images = std::move(state.table_stack.back().cell_images);
  state.table_stack.pop_back();
  for (const CellImage& image : images)
    emit_cell_image(image, state, primitives);
}

void walk_table_row_group(const Node& element, const RenderContext& context, WalkState& state,
                          std::vector<model::Primitive>& primitives,
                          std::vector<model::Warning>& warnings, bool header) {
  walk_row_group(element, context, state, primitives, warnings, header);
}

void walk_table_row(const Node& element, const RenderContext& context, WalkState& state,
                    std::vector<model::Primitive>& primitives,
                    std::vector<model::Warning>& warnings) {
  if (!state.table_stack.empty()) {
    TableContext& table = state.table_stack.back();
    // Each row starts at column 0 and then skips the columns still covered by row spans from the
    // rows above.
    table.col = 0;
    // Spans from above that reach far past any row's width are cut, with one warning per walk
    // state, before this row's cells are placed.
    if (const auto covered_end = table.spans_pushed_too_far()) {
      warn_row_spans_cut_once(state, warnings, table.row, *covered_end);
      table.cut_row_spans();
    }
    table.next_free_col();
  }
  walk_children(element, context, state, primitives, warnings);
  // A row outside a table only walks its children; there is no row to finish.
  if (!state.table_stack.empty())
    state.table_stack.back().finish_row();
}

void walk_table_cell(const Node& element, const RenderContext& context, WalkState& state,
                     std::vector<model::Primitive>& primitives,
                     std::vector<model::Warning>& warnings, bool header) {
  BlockText collected = collect_cell_text(element, context);
  const bool in_table = !state.table_stack.empty();
  // Outside a table, the row, the column and the table number are all 0.
  const std::uint32_t row = in_table ? state.table_stack.back().row : 0;
  const std::uint32_t col = in_table ? state.table_stack.back().col : 0;
  const std::uint32_t table = in_table ? state.table_stack.back().number : 0;
  const std::uint32_t colspan =
      parse_table_span(attribute(element, "colspan"), "colspan", row, col, warnings);
  const std::uint32_t rowspan =
      parse_table_span(attribute(element, "rowspan"), "rowspan", row, col, warnings);
  if (!collected.text.empty()) {
    BlockStyle style;
    SemanticHint place =
        SemanticHint::from_format(HintKind::TableCell{row, col, rowspan, colspan, table});
    // A cell is a header when its own role or tag says so, or when it sits in a header row group;
    // a td inside a thead gets TableHeader{col}, then its TableCell hint, and bold text.
    if (header || (in_table && state.table_stack.back().in_header)) {
      // The header hint marks the cell; its own cell hint keeps its row and spans (a row header,
      // a header row below the first).
      style.hint = SemanticHint::from_format(HintKind::TableHeader{col});
      style.more_hints.push_back(std::move(place));
      style.bold = true;
    } else {
      style.hint = std::move(place);
    }
    // The link hints from the cell's text come after the place hints.
    std::move(collected.links.begin(), collected.links.end(), std::back_inserter(style.more_hints));
    style.y = take_block_y(state);
    emit_text_with_hint(std::move(collected.text), context, state, primitives, std::move(style));
  }
  // Images are taken even from a cell with no text, so a cell holding only an image still yields
  // that image.
  take_nested_images(element, state, primitives);
  if (in_table) {
    TableContext& table = state.table_stack.back();
    // Spans are marked even for an empty cell, so a blank cell still takes its place in the grid.
    // At column 2 with colspan 3, the next cell starts at column 5, or later if that column is
    // covered from above.
    table.mark_occupied(row, col, rowspan, colspan);
    // row_width adds up the colspans of the row's cells; it does not count columns skipped for
    // spans from above.
    table.row_width = model::saturating_add(table.row_width, colspan);
    table.col = model::saturating_add(col, colspan);
    table.next_free_col();
  }
}

void walk_table_caption(const Node& element, const RenderContext& context, WalkState& state,
                        std::vector<model::Primitive>& primitives) {
  BlockText collected = collect_block_text(element, context);
  if (!collected.text.empty())
    emit_fallback_text_block(std::move(collected.text), context, state, primitives,
                             FallbackSemantics{}, std::move(collected.links));
}

std::uint32_t parse_table_span(std::optional<std::string_view> value, std::string_view name,
                               std::uint32_t row, std::uint32_t col,
                               std::vector<model::Warning>& warnings) {
  // An absent or empty value gives 1, and so does a value that fails to parse, with no warning in
  // either case.
  if (!value || value->empty())
    return 1;
  const auto parsed = xml_utils::parse_decimal_u32(*value);
  if (!parsed)
    return 1;
  // rowspan="0" becomes 1 and colspan="1000" becomes 256; each comes with a warning that names the
  // attribute, the value and the cell's position.
  const std::uint32_t clamped = std::clamp<std::uint32_t>(*parsed, 1, kMaxTableSpan);
  if (clamped != *parsed)
    warnings.push_back(
        model::Warning{model::str_cat("HTML table ", name, "=", std::to_string(*parsed), " at row ",
                                      std::to_string(row), ", col ", std::to_string(col),
                                      " was clamped to ", std::to_string(clamped)),
                       0u, model::WarningKind::TruncatedContent});
  return clamped;
}

void handle_structure_role(RoleInfo role, const Node& element, const RenderContext& context,
                           WalkState& state, std::vector<model::Primitive>& primitives,
                           std::vector<model::Warning>& warnings) {
  // A List role has no tag to say it is ordered, so it takes its ordering from the context alone;
  // None emits nothing.
  switch (role.role) {
    case StructureRole::ListItem:
      walk_list_item(element, context, state, primitives, warnings);
      break;
    case StructureRole::Table:
      walk_table_container(element, context, state, primitives, warnings);
      break;
    case StructureRole::RowGroup:
      walk_row_group(element, context, state, primitives, warnings, role.header);
      break;
    case StructureRole::Caption: walk_table_caption(element, context, state, primitives); break;
    case StructureRole::Row: walk_table_row(element, context, state, primitives, warnings); break;
    case StructureRole::Cell:
      walk_table_cell(element, context, state, primitives, warnings, role.header);
      break;
    case StructureRole::List:
      walk_list_frame(element, context, state, primitives, warnings, context.list_ordered == true);
      break;
    case StructureRole::None: break;
  }
}

}  // namespace kivo::formats::html
