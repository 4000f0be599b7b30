#include "formats/xlsx/number_format/section_render.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "formats/xlsx/number_format/general_formatter.hpp"
#include "formats/xlsx/number_format/text_scan.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::xlsx::number_format::section_render {

namespace {

using general_formatter::format_general;
using section::SectionKind;

// `sign` is written before a body's text; a problem gives the General text of the signed value.
FormattedValue with_fallback(contract::BodyResult result, double value,
                             std::string_view sign = {}) {
  if (auto* text = std::get_if<std::string>(&result)) {
    if (!sign.empty())
      text->insert(0, sign);
    return FormattedValue{std::move(*text), {}};
  }
  return FormattedValue::with_warning(format_general(value),
                                      std::get<FormatWarning>(std::move(result)));
}

// Writes the character at body[pos] as is and returns the position after it.
std::size_t copy_char(std::string& out, std::string_view body, std::size_t pos) {
  const std::size_t length = std::max<std::size_t>(text_scan::char_length(body, pos), 1);
  out.append(body.substr(pos, length));
  return pos + length;
}

// A General body with literal text around its placeholder (General" units"): the literals as a
// number body writes them, and the General text of `shown` in place of the placeholder.
std::string general_with_literals(std::string_view body, double shown) {
  std::string out;
  std::size_t pos = 0;
  while (pos < body.size()) {
    const char ch = body[pos];
    if (ch == '"') {
      const std::size_t close = body.find('"', pos + 1);
      if (close == std::string_view::npos) {
        out.append(body.substr(pos));
        break;
      }
      out.append(body.substr(pos + 1, close - pos - 1));
      pos = close + 1;
    } else if (ch == '\\') {
      pos = pos + 1 < body.size() ? copy_char(out, body, pos + 1) : body.size();
    } else if (ch == '_' || ch == '*') {
      // A spacing writes one space; a fill nothing, as it only pads the cell to its width.
      if (ch == '_')
        out += ' ';
      pos = std::min(body.size(), pos + 1 + text_scan::char_length(body, pos + 1));
    } else if (ch == '[') {
      // A currency tag writes its symbol; other bracketed text stands as written.
      if (const auto tag = text_scan::currency_tag_at(body, pos)) {
        out.append(tag->symbol);
        pos = tag->end;
      } else {
        const std::size_t close = std::min(body.find(']', pos), body.size() - 1);
        out.append(body.substr(pos, close + 1 - pos));
        pos = close + 1;
      }
    } else if (text_scan::starts_with_ascii_ci(body.substr(pos), "general")) {
      out += format_general(shown);
      pos += std::string_view("general").size();
    } else {
      pos = copy_char(out, body, pos);
    }
  }
  return out;
}

FormattedValue render_general(const section::FormatSection& section, double value) {
  const std::string_view trimmed = model::trim(section.body);
  if (trimmed.empty() || text_scan::equals_ascii_ci(trimmed, "general"))
    return general_value(value);
  // A body that writes its own sign ("(General)") shows the magnitude, as number bodies do.
  const double shown = section.has_sign_literal ? std::fabs(value) : value;
  return FormattedValue{general_with_literals(section.body, shown), {}};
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
    // A duration is signed like a number ("[h]" shows -1.2 as -28); a date or a time of day takes
    // the signed serial, as none lies before the first day.
    const bool elapsed = section.kind == SectionKind::Elapsed;
    const std::string_view sign = elapsed && value < 0 && !section.has_sign_literal ? "-" : "";
    if (elapsed)
      return with_fallback(date_formatter::render_elapsed_body(*date, magnitude), value, sign);
    return with_fallback(date_formatter::render_date_body(*date, date1904, value), value, sign);
  }
  if (section.shows_nothing)
    return FormattedValue{};
  if (section.kind == SectionKind::General)
    return render_general(section, value);
  return general_value(value);
}

FormattedValue general_value(double value) {
  return FormattedValue{format_general(value), {}};
}

}  // namespace kivo::formats::xlsx::number_format::section_render
