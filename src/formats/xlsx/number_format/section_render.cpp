#include "formats/xlsx/number_format/section_render.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "formats/xlsx/number_format/general_formatter.hpp"

namespace kivo::formats::xlsx::number_format::section_render {

namespace {

using general_formatter::format_general;
using section::SectionKind;

FormattedValue with_fallback(contract::BodyResult result, double value) {
  if (auto* text = std::get_if<std::string>(&result))
    return FormattedValue{std::move(*text), {}};
  return FormattedValue::with_warning(format_general(value),
                                      std::get<FormatWarning>(std::move(result)));
}

}  // namespace

BodyPlan plan_section_body(const section::FormatSection& section) {
  switch (section.kind) {
    case SectionKind::Number: return number_formatter::plan_number_body(section.body);
    case SectionKind::Date:
    case SectionKind::Elapsed: return date_formatter::plan_date_body(section.body);
    case SectionKind::General:
    case SectionKind::Text: break;
  }
  return std::monostate{};
}

FormattedValue render_section(const section::FormatSection& section, const BodyPlan& plan,
                              double value, bool date1904) {
  const double magnitude = std::fabs(value);
  if (const auto* number = std::get_if<number_formatter::NumberBodyPlan>(&plan)) {
    const bool negative = value < 0 && !section.has_sign_literal;
    return with_fallback(number_formatter::render_number_body(*number, negative, magnitude), value);
  }
  if (const auto* date = std::get_if<date_formatter::DateBodyPlan>(&plan)) {
    if (section.kind == SectionKind::Elapsed) {
      return with_fallback(date_formatter::render_elapsed_body(*date, magnitude), value);
    }
    return with_fallback(date_formatter::render_date_body(*date, date1904, magnitude), value);
  }
  return general_value(value);
}

FormattedValue general_value(double value) {
  return FormattedValue{format_general(value), {}};
}

}  // namespace kivo::formats::xlsx::number_format::section_render
