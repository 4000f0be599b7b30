/*
 * Maps an element to a list or table role, taken first from its ARIA `role` attribute and
 * otherwise from a structural CSS `display` value in its inline style. structural_role is the
 * lookup the walk uses, and aria_structure_role and structural_display_value are its two sources.
 * report_structure_inference_if_needed checks them in the same order, so it warns only when the
 * role came from the display value and ARIA gave none.
 */
#include "formats/html/structure.hpp"

#include "formats/html/render.hpp"
#include "model/ascii_case.hpp"
#include "model/str_cat.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::html {

RoleInfo aria_structure_role(const Node& element) {
  const auto role_attribute = attribute(element, "role");
  if (!role_attribute)
    return {};
  // The whole trimmed value is compared, so a token list such as "list navigation" matches no role
  // at all.
  const std::string role = model::ascii_lower(model::trim(*role_attribute));
  if (role == "list")
    return {StructureRole::List, false};
  if (role == "listitem")
    return {StructureRole::ListItem, false};
  if (role == "table" || role == "grid" || role == "treegrid")
    return {StructureRole::Table, false};
  if (role == "rowgroup")
    return {StructureRole::RowGroup, false};
  if (role == "row")
    return {StructureRole::Row, false};
  if (role == "cell" || role == "gridcell" || role == "rowheader")
    return {StructureRole::Cell, false};
  // Only columnheader sets the header flag; rowheader and gridcell give a plain Cell.
  if (role == "columnheader")
    return {StructureRole::Cell, true};
  return {};
}

std::optional<std::string> structural_display_value(const Node& element) {
  const auto style = attribute(element, "style");
  if (!style)
    return std::nullopt;
  std::optional<std::string> display;
  // Each display declaration overwrites the one before it, so "display:block;display:table" gives
  // "table", and "display:table;display:block" gives nothing, because the later non-structural
  // value hides the earlier one.
  for_each_style_declaration(*style, [&](std::string_view name, std::string_view value) {
    if (name == "display")
      display = std::string(value);
  });
  static constexpr std::string_view kStructural[] = {
      "table",         "inline-table",    "list-item",          "table-row",         "table-cell",
      "table-caption", "table-row-group", "table-header-group", "table-footer-group"};
  if (display)
    for (std::string_view value : kStructural)
      if (*display == value)
        return display;
  return std::nullopt;
}

RoleInfo structural_role(const Node& element) {
  const RoleInfo aria = aria_structure_role(element);
  if (aria.role != StructureRole::None)
    return aria;
  const auto display = structural_display_value(element);
  if (!display)
    return {};
  if (*display == "table" || *display == "inline-table")
    return {StructureRole::Table, false};
  if (*display == "list-item")
    return {StructureRole::ListItem, false};
  if (*display == "table-row")
    return {StructureRole::Row, false};
  if (*display == "table-cell")
    return {StructureRole::Cell, false};
  if (*display == "table-caption")
    return {StructureRole::Caption, false};
  if (*display == "table-header-group")
    return {StructureRole::RowGroup, true};
  return {StructureRole::RowGroup, false};  // table-row-group, table-footer-group
}

void report_structure_inference_if_needed(const Node& element, WalkState& state,
                                          std::vector<model::Warning>& warnings) {
  // Returns before the style is read when ARIA gives a role, matching structural_role, which never
  // looks at display in that case.
  if (aria_structure_role(element).role != StructureRole::None)
    return;
  const auto display = structural_display_value(element);
  if (!display)
    return;
  const std::string tag = element_name(element);
  report_heuristic_inference(
      state, warnings, model::str_cat("css-structure:", tag, ":", *display),
      model::str_cat("HTML structure for <", tag, "> was inferred from CSS display:", *display,
                     " rather than native semantic markup or ARIA roles"));
}

}  // namespace kivo::formats::html
