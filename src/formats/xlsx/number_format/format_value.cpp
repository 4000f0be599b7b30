/*
 * Turns a numeric cell value and its format code into display text with any warnings, and turns
 * those warnings into document warnings. format_value checks for the General keyword, then parses
 * the code into sections, picks one section for the value and renders it. A parse problem gives
 * the General text with the parse warning. Messages quote the code and the value through
 * debug_quote, which relies on append_escaped.
 */
#include "formats/xlsx/number_format/format_value.hpp"

#include <charconv>
#include <cmath>

#include "formats/xlsx/number_format/general_formatter.hpp"
#include "formats/xlsx/number_format/section.hpp"
#include "formats/xlsx/number_format/section_render.hpp"
#include "formats/xlsx/number_format/text_scan.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::xlsx::number_format {

namespace {

// Characters that debug quoting writes as \u{...}: controls, the line and paragraph separators,
// invisible format characters and spaces other than U+0020.
bool is_non_printable(char32_t ch) {
  // The last test masks off bit 0, so it matches each code point whose low 16 bits are FFFE or
  // FFFF, in every plane, e.g. U+1FFFF.
  return ch < 0x20 || (ch >= 0x7F && ch <= 0xA0) || ch == 0xAD || (ch >= 0x2000 && ch <= 0x200F) ||
         (ch >= 0x2028 && ch <= 0x202F) || (ch >= 0x205F && ch <= 0x206F) || ch == 0x1680 ||
         ch == 0x3000 || ch == 0xFEFF || (ch >= 0xFFF9 && ch <= 0xFFFB) ||
         (ch >= 0xE000 && ch <= 0xF8FF) || (ch & 0xFFFE) == 0xFFFE;
}

void append_escaped(std::string& out, char32_t ch) {
  switch (ch) {
    case U'"': out += "\\\""; return;
    case U'\\': out += "\\\\"; return;
    case 0: out += "\\0"; return;
    case U'\t': out += "\\t"; return;
    case U'\r': out += "\\r"; return;
    case U'\n': out += "\\n"; return;
    default: break;
  }
  if (!is_non_printable(ch)) {
    model::append_utf8(out, ch);
    return;
  }
  // A 32-bit value needs at most eight hex digits, and to_chars writes no terminator.
  char buffer[8];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint32_t>(ch), 16);
  out += "\\u{";
  out.append(buffer, result.ptr);
  out += '}';
}

}  // namespace

FormattedValue format_value(std::string_view format_code, double value, bool date1904) {
  // The trimmed view only serves the General test. The parser gets the untrimmed code, so " ["
  // still reports an unterminated bracket, with its blank kept in the warning.
  const std::string_view trimmed = model::trim(format_code);
  if (trimmed.empty() || text_scan::equals_ascii_ci(trimmed, "general"))
    return section_render::general_value(value);
  auto parsed = section::parse_format(format_code);
  if (auto* problem = std::get_if<FormatWarning>(&parsed)) {
    return FormattedValue::with_warning(general_formatter::format_general(value),
                                        std::move(*problem));
  }
  const section::ParsedFormat& format = std::get<section::ParsedFormat>(parsed);
  // choose_section returns an index into sections, e.g. 0.0 under "0;(0);\"zero\"" selects the
  // third.
  const section::FormatSection& chosen = format.sections[section::choose_section(format, value)];
  // The body plan is rebuilt on every call. Warnings raised while rendering, such as a non-finite
  // date serial, come back inside the returned value.
  return section_render::render_section(chosen, section_render::plan_section_body(chosen), value,
                                        date1904);
}

void push_format_warnings_into(const FormattedValue& formatted, std::optional<std::uint32_t> page,
                               std::vector<model::Warning>& out) {
  for (const FormatWarning& warning : formatted.warnings) {
    out.push_back(model::Warning{format_warning_message(warning), page,
                                 contract::format_warning_code_kind(warning.code)});
  }
}

std::string format_warning_message(const FormatWarning& warning) {
  std::string message = "xlsx number format [";
  message += contract::format_warning_code_name(warning.code);
  message += "]: ";
  message += warning.message;
  message += " (format_code=";
  message += debug_quote(warning.format_code);
  message += ", value=";
  message += debug_quote(warning.value);
  message += ')';
  return message;
}

// The loop relies on next_char moving pos past one whole character each time. Each character is
// then escaped on its own.
std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size())
    append_escaped(out, text_scan::next_char(text, pos));
  out += '"';
  return out;
}

}  // namespace kivo::formats::xlsx::number_format
