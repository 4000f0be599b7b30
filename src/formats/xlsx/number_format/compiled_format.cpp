/*
 * Compiles a format code once into a heap-held Plan, then formats any number of values with it.
 * The constructor settles on one of three outcomes: the General text, a stored parse warning, or
 * parsed sections with one rendering plan each. format then picks a section for the value and
 * renders it with the plan at the same index.
 */
#include "formats/xlsx/number_format/compiled_format.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/xlsx/number_format/section.hpp"
#include "formats/xlsx/number_format/section_render.hpp"
#include "formats/xlsx/number_format/text_scan.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::xlsx::number_format {

struct CompiledFormat::Plan {
  std::string code;                      // the sections' bodies view this text
  bool general = false;                  // empty or "General": the General text
  std::optional<FormatWarning> problem;  // a parse problem: General text with this warning
  section::ParsedFormat parsed;
  std::vector<section_render::BodyPlan> bodies;  // one per section
};

CompiledFormat::CompiledFormat(std::string_view format_code) {
  auto plan = std::make_unique<Plan>();
  plan->code = std::string(format_code);
  // parse_format gets a view of plan->code, not of format_code. The Plan sits behind a pointer, so
  // that text keeps one address when the CompiledFormat moves, and the caller's string need not
  // outlive it.
  const std::string_view code = plan->code;
  const std::string_view trimmed = model::trim(code);
  if (trimmed.empty() || text_scan::equals_ascii_ci(trimmed, "general")) {
    plan->general = true;
  } else {
    auto parsed = section::parse_format(code);
    // A code that fails to parse is no error here: the warning is stored, and each later value
    // gets the General text with it.
    if (auto* problem = std::get_if<FormatWarning>(&parsed)) {
      plan->problem = std::move(*problem);
    } else {
      plan->parsed = std::get<section::ParsedFormat>(std::move(parsed));
      plan->bodies.reserve(plan->parsed.sections.size());
      for (const section::FormatSection& section : plan->parsed.sections) {
        plan->bodies.push_back(section_render::plan_section_body(section));
      }
    }
  }
  plan_ = std::move(plan);
}

CompiledFormat::~CompiledFormat() = default;
CompiledFormat::CompiledFormat(CompiledFormat&&) noexcept = default;
CompiledFormat& CompiledFormat::operator=(CompiledFormat&&) noexcept = default;

FormattedValue CompiledFormat::format(double value, bool date1904) const {
  if (plan_->general)
    return section_render::general_value(value);
  if (plan_->problem)
    return FormattedValue::with_warning(section_render::general_value(value).text, *plan_->problem);
  // bodies was filled in section order, so the chosen index selects the matching section and body.
  const std::size_t chosen = section::choose_section(plan_->parsed, value);
  return section_render::render_section(plan_->parsed.sections[chosen], plan_->bodies[chosen],
                                        value, date1904);
}

}  // namespace kivo::formats::xlsx::number_format
