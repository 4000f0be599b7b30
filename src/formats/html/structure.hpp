#pragma once
// Structural roles: lists and tables marked up with ARIA `role` attributes or inline CSS `display`
// values instead of the native elements.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/html/dom.hpp"
#include "formats/html/types.hpp"
#include "model/warning.hpp"

namespace kivo::formats::html {

enum class StructureRole : std::uint8_t {
  List,
  ListItem,
  Table,
  RowGroup,
  Caption,
  Row,
  Cell,
  None
};

// A role with its header flag (meaningful for RowGroup and Cell only).
struct RoleInfo {
  StructureRole role = StructureRole::None;
  bool header = false;
};

// The role named by the whole trimmed, lower-cased `role` attribute; None when it names none.
[[nodiscard]] RoleInfo aria_structure_role(const Node& element);
// The last `display` value of the style when it is one of the table or list-item values.
[[nodiscard]] std::optional<std::string> structural_display_value(const Node& element);
// The ARIA role, else the role of the structural display value, else None.
[[nodiscard]] RoleInfo structural_role(const Node& element);
// Reports (once per tag and display value) a role that came from CSS rather than ARIA.
void report_structure_inference_if_needed(const Node& element, WalkState& state,
                                          std::vector<model::Warning>& warnings);

}  // namespace kivo::formats::html
