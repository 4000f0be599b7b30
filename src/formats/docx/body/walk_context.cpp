/*
 * Routes a walk's primitives and warnings through the innermost open table: each finished
 * primitive goes into that table's current cell, and warning positions take the cell's scope, else
 * the story output and story scope.
 */
#include "formats/docx/body/walk_context.hpp"

#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::docx::body {

uint64_t WalkContext::take_emission_order() {
  // The value before the increment is returned, so a walk's first primitive takes the counter's
  // starting value.
  const uint64_t order = emission_counter;
  emission_counter = model::saturating_add<uint64_t>(emission_counter, 1);
  return order;
}

WarningScope WalkContext::scope(const std::optional<std::string>& story_id) const {
  std::optional<WarningScope> cell;
  if (!tables.empty())
    cell = tables.back().current_cell_warning_scope();
  return docx_warning_scope(cell, story, story_id, page);
}

void WalkContext::deliver(model::Primitive primitive) {
  // Only the innermost table buffers; nested buffers reach the output only when the outermost
  // table closes.
  if (!tables.empty())
    tables.back().push_pending_primitive(std::move(primitive));
  else
    output.push_back(std::move(primitive));
}

void WalkContext::warn_counted(const std::optional<std::string>& story_id, std::string message,
                               model::WarningKind kind, ScopedIssueKind issue) {
  // The scope is worked out once, so the message text and the per-scope count name the same
  // position.
  const WarningScope position = scope(story_id);
  diagnostics.add(model::str_cat("DOCX ", position.location, " ", message), page, kind);
  diagnostics.record(position, page, issue);
}

}  // namespace kivo::formats::docx::body
