#pragma once
// Renders a value with one chosen section: the sign decision, the dispatch on the section's kind
// and the General fallback on problems. Shared by format_value and CompiledFormat, so both give
// the same texts. Internal to number_format.

#include <variant>

#include "formats/xlsx/number_format/contract.hpp"
#include "formats/xlsx/number_format/date_formatter.hpp"
#include "formats/xlsx/number_format/number_formatter.hpp"
#include "formats/xlsx/number_format/section.hpp"

namespace kivo::formats::xlsx::number_format::section_render {

// A planned section body: none for General and Text sections.
using BodyPlan =
    std::variant<std::monostate, number_formatter::NumberBodyPlan, date_formatter::DateBodyPlan>;

// Plans the body of a section according to its kind.
BodyPlan plan_section_body(const section::FormatSection& section);

// The text of the signed value in that section (General text plus the warning on a problem).
FormattedValue render_section(const section::FormatSection& section, const BodyPlan& plan,
                              double value, bool date1904);

// The General text of the value without warnings.
FormattedValue general_value(double value);

}  // namespace kivo::formats::xlsx::number_format::section_render
