#include "formats/xlsx/sheets/raw_sheet.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "formats/xlsx/number_format/format_value.hpp"
#include "formats/xlsx/sheets/cells.hpp"
#include "formats/xlsx/sheets/emit.hpp"
#include "formats/xlsx/sheets/package.hpp"
#include "formats/xml_utils.hpp"
#include "model/str_cat.hpp"
#include "model/ascii_case.hpp"
#include "model/number_text.hpp"

namespace kivo::formats::xlsx::sheets {

namespace {

using model::Warning;
using model::WarningKind;
using xml::EventKind;
using xml_utils::local_name;

constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();

std::string_view trim_xml_space(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string quoted(std::string_view name) {
  return model::str_cat("\'", name, "\'");
}

// A decimal float with optional sign, fraction and exponent, or inf/infinity/nan in any case;
// nothing else, no blanks.
std::optional<double> parse_float(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty() || body.front() == '+' || body.front() == '-')
    return std::nullopt;
  const std::string lower = model::ascii_lower(body);
  if (lower == "inf" || lower == "infinity")
    return negative ? -HUGE_VAL : HUGE_VAL;
  if (lower == "nan")
    return negative ? -std::nan("") : std::nan("");
  double value = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (error != std::errc() && error != std::errc::result_out_of_range)
    return std::nullopt;
  if (end != body.data() + body.size())
    return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Overflow goes to infinity and underflow to zero, as a decimal reader would round them.
    const std::string copy(body);
    value = std::strtod(copy.c_str(), nullptr);
  }
  return negative ? -value : value;
}

Warning sheet_warning(std::string message, const RawCellContext& context, WarningKind kind) {
  return Warning{std::move(message), context.page, kind};
}

std::string numeric_text(std::string value, std::optional<uint32_t> style,
                         const RawCellContext& context, std::string_view sheet_name) {
  const number_format::CompiledFormat* compiled = context.styles.compiled_for_style(style);
  if (compiled == nullptr)
    return value;
  const auto number = parse_float(value);
  if (!number) {
    context.warnings.push_back(sheet_warning("Styled numeric cell in sheet " + quoted(sheet_name) +
                                                 " carried non-numeric value '" + value + "'",
                                             context, WarningKind::MalformedContent));
    return value;
  }
  number_format::FormattedValue formatted = compiled->format(*number, context.date1904);
  number_format::push_format_warnings_into(formatted, context.page, context.warnings);
  return std::move(formatted.text);
}

std::string shared_string_text(std::string_view value, const RawCellContext& context,
                               std::string_view sheet_name) {
  const auto index = xml_utils::parse_decimal_u32(value);
  if (!index) {
    context.warnings.push_back(sheet_warning("Shared string index '" + std::string(value) +
                                                 "' is malformed in sheet " + quoted(sheet_name),
                                             context, WarningKind::MalformedContent));
    return {};
  }
  if (*index < context.shared_strings.size())
    return context.shared_strings[*index];
  context.warnings.push_back(sheet_warning("Shared string index " + std::to_string(*index) +
                                               " is out of bounds in sheet " + quoted(sheet_name),
                                           context, WarningKind::PartialExtraction));
  return {};
}

// Skips to the end tag of the cell whose start tag was just read.
Result<void> skip_cell(xml::XmlTokenizer& tokenizer, std::string_view context_name) {
  size_t depth = 1;
  while (true) {
    const xml::Event& event = tokenizer.next();
    switch (event.kind) {
      case EventKind::Error: return DazError::decode(std::string(context_name), tokenizer.error());
      case EventKind::Eof:
        return DazError::decode(std::string(context_name), "Unexpected EOF while skipping cell");
      case EventKind::Start:
        if (local_name(event.name) == "c")
          ++depth;
        break;
      case EventKind::End:
        if (local_name(event.name) == "c" && --depth == 0)
          return {};
        break;
      default: break;
    }
  }
}

bool is_string_type(std::optional<std::string_view> type) {
  return type && (*type == "s" || *type == "str" || *type == "inlineStr");
}

}  // namespace

Result<RawSheetProfile> scan_raw_sheet_profile(std::string_view sheet_xml,
                                               const types::SheetNativeMetadata& metadata) {
  constexpr std::string_view kContext = "xlsx raw sheet profile";
  RawSheetProfile profile;
  uint32_t row_cursor = 0, next_col = 0;
  bool later_row_seen = false, row0_all_strings = true, row0_has_string = false;
  xml::XmlTokenizer tokenizer(sheet_xml);
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      break;
    if (event.kind == EventKind::Error)
      return DazError::decode(std::string(kContext), tokenizer.error());
    if (event.kind != EventKind::Start && event.kind != EventKind::Empty &&
        event.kind != EventKind::End)
      continue;
    const std::string_view local = local_name(event.name);
    if (local == "row") {
      if (event.kind == EventKind::Start) {
        row_cursor = row_index_from_attrs(event, row_cursor);
        if (row_cursor < types::kMaxSheetRows)
          profile.rows = std::max(profile.rows, row_cursor + 1);
        next_col = 0;
        later_row_seen = later_row_seen || row_cursor != 0;
      } else if (event.kind == EventKind::End) {
        next_col = 0;
        row_cursor = model::saturating_add(row_cursor, 1u);
      }
      continue;
    }
    if (local != "c" || event.kind == EventKind::End)
      continue;
    const CellAttributes attributes = read_cell_attributes(event);
    const auto position = cell_position_of(attributes, row_cursor, next_col);
    if (!position)
      return position.error();
    const auto [row, col] = *position;
    row_cursor = row;
    next_col = model::saturating_add(col, 1u);
    if (within_sheet_limits(row, col)) {
      ++profile.cells;
      profile.rows = std::max(profile.rows, row + 1);
      profile.cols = std::max(profile.cols, col + 1);
      if (row == 0) {
        if (is_string_type(cell_type_of(attributes)))
          row0_has_string = true;
        else
          row0_all_strings = false;
      }
    } else {
      ++profile.cells_outside_limits;
    }
    if (event.kind == EventKind::Start) {
      if (auto skipped = skip_cell(tokenizer, kContext); !skipped)
        return std::move(skipped).error();
    }
  }
  const auto [comment_rows, comment_cols] = comment_bounds(metadata);
  profile.rows = std::max(profile.rows, comment_rows);
  profile.cols = std::max(profile.cols, comment_cols);
  if (metadata.tables.empty() && later_row_seen && row0_all_strings && row0_has_string)
    profile.header_row = 0;
  return profile;
}

Result<std::string> read_raw_cell_content(xml::XmlTokenizer& tokenizer,
                                          std::optional<std::string_view> type,
                                          std::optional<uint32_t> style,
                                          const RawCellContext& context,
                                          std::string_view sheet_name) {
  constexpr std::string_view kContext = "xlsx raw sheet cell";
  std::string value, inline_text;
  bool in_value = false, has_formula = false, has_value = false, has_inline = false;
  uint32_t inline_depth = 0, run_depth = 0;
  for (bool done = false; !done;) {
    const xml::Event& event = tokenizer.next();
    switch (event.kind) {
      case EventKind::Error: return DazError::decode(std::string(kContext), tokenizer.error());
      case EventKind::Eof:
        return DazError::decode(std::string(kContext), "Unexpected EOF while reading cell");
      case EventKind::Start: {
        const std::string_view local = local_name(event.name);
        if (local == "f") {
          has_formula = true;
        } else if (local == "v") {
          has_value = true;
          in_value = true;
        } else if (local == "is") {
          ++inline_depth;
          has_inline = true;
        } else if (local == "t" && inline_depth > 0) {
          ++run_depth;
        }
        break;
      }
      case EventKind::End: {
        const std::string_view local = local_name(event.name);
        if (local == "v")
          in_value = false;
        else if (local == "is" && inline_depth > 0)
          --inline_depth;
        else if (local == "t" && run_depth > 0)
          --run_depth;
        else if (local == "c")
          done = true;
        break;
      }
      case EventKind::Text:
        if (in_value)
          xml_utils::append_utf8_lossy(event.text, value);
        else if (run_depth > 0)
          xml_utils::append_utf8_lossy(event.text, inline_text);
        break;
      case EventKind::Ref:
        if (in_value)
          xml_utils::append_reference(event.name, value);
        else if (run_depth > 0)
          xml_utils::append_reference(event.name, inline_text);
        break;
      default: break;
    }
  }
  if (has_formula && !has_value && !has_inline) {
    context.warnings.push_back(
        sheet_warning("Formula cell in sheet " + quoted(sheet_name) +
                          " had no cached value on the raw XLSX path; skipped cell content",
                      context, WarningKind::PartialExtraction));
    return std::string();
  }
  std::string trimmed_value(trim_xml_space(value));
  if (!type || *type == "n")
    return numeric_text(std::move(trimmed_value), style, context, sheet_name);
  if (*type == "b")
    return std::string(trimmed_value == "true" || trimmed_value == "1" ? "true" : "false");
  if (*type == "d" || *type == "str")
    return trimmed_value;
  if (*type == "e")
    return trimmed_value.empty() ? std::string() : "#ERR:" + trimmed_value;
  if (*type == "s")
    return shared_string_text(trimmed_value, context, sheet_name);
  if (*type == "inlineStr")
    return std::string(trim_xml_space(inline_text));
  context.warnings.push_back(sheet_warning("Unsupported raw XLSX cell type '" + std::string(*type) +
                                               "' in sheet " + quoted(sheet_name) +
                                               "; skipped cell content",
                                           context, WarningKind::PartialExtraction));
  return std::string();
}

namespace {

// The second pass: every cell element to a primitive, then the notes of positions without a cell.
Result<void> stream_cells(std::string_view sheet_xml, const SheetProcessingEntry& entry,
                          const SheetContext& sheet, std::optional<uint32_t> header_row,
                          RawCellContext& context, std::vector<model::Primitive>& sink) {
  const auto& comments = entry.metadata.comments;
  std::set<types::CellPosition> seen_comments;
  uint32_t row_cursor = 0, next_col = 0;
  xml::XmlTokenizer tokenizer(sheet_xml);
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      break;
    if (event.kind == EventKind::Error)
      return DazError::decode(
          "xlsx raw sheet streaming",
          "Failed to parse sheet " + quoted(entry.name) + ": " + tokenizer.error());
    if (event.kind != EventKind::Start && event.kind != EventKind::Empty &&
        event.kind != EventKind::End)
      continue;
    const std::string_view local = local_name(event.name);
    if (local == "row") {
      if (event.kind == EventKind::Start) {
        row_cursor = row_index_from_attrs(event, row_cursor);
        next_col = 0;
      } else if (event.kind == EventKind::End) {
        next_col = 0;
        row_cursor = model::saturating_add(row_cursor, 1u);
      }
      continue;
    }
    if (local != "c" || event.kind == EventKind::End)
      continue;
    const CellAttributes attributes = read_cell_attributes(event);
    const auto position = cell_position_of(attributes, row_cursor, next_col);
    if (!position)
      return position.error();
    const auto [row, col] = *position;
    row_cursor = row;
    next_col = model::saturating_add(col, 1u);
    const bool inside = within_sheet_limits(row, col);
    const bool commented = inside && !comments.empty() && comments.contains({row, col});
    if (commented)
      seen_comments.insert({row, col});
    if (event.kind == EventKind::Empty) {
      if (commented)
        emit_sheet_cell(sheet, row, col, std::string(), header_row, sink, context.counter);
      continue;
    }
    const auto type = cell_type_of(attributes);
    const auto style = cell_style_of(attributes);
    if (!inside) {
      if (auto skipped = skip_cell(tokenizer, "xlsx raw sheet cell"); !skipped)
        return std::move(skipped).error();
      continue;
    }
    auto text = read_raw_cell_content(tokenizer, type, style, context, entry.name);
    if (!text)
      return std::move(text).error();
    emit_sheet_cell(sheet, row, col, std::move(*text), header_row, sink, context.counter);
  }
  for (const auto& [position, note] : comments) {
    if (within_sheet_limits(position.first, position.second) && !seen_comments.contains(position))
      emit_sheet_cell(sheet, position.first, position.second, std::string(), header_row, sink,
                      context.counter);
  }
  return {};
}

}  // namespace

Result<void> process_sheet_raw(zip::ZipArchive& archive, const SheetProcessingEntry& entry,
                               RawCellContext& context, std::vector<model::Primitive>& sink) {
  if (!entry.worksheet_path)
    return DazError::missing_part("worksheet path missing for " + quoted(entry.name));
  std::optional<std::vector<std::byte>> read;
  if (!entry.worksheet_bytes) {
    read = read_zip_entry_raw(archive, *entry.worksheet_path, context.page, context.warnings);
    if (!read)
      return DazError::missing_part(*entry.worksheet_path);
  }
  const std::string_view sheet_xml =
      as_text(entry.worksheet_bytes ? *entry.worksheet_bytes : *read);
  auto profile = scan_raw_sheet_profile(sheet_xml, entry.metadata);
  if (!profile)
    return std::move(profile).error();
  if (profile->cells_outside_limits > 0)
    context.warnings.push_back(sheet_warning(
        "Sheet " + quoted(entry.name) + ": skipped " +
            std::to_string(profile->cells_outside_limits) +
            " cell(s) outside the spreadsheet limits of 1048576 rows and 16384 columns",
        context, WarningKind::PartialExtraction));
  if (profile->rows == 0 || profile->cols == 0)
    return {};
  const SheetContext sheet(entry.metadata, profile->rows, profile->cols, context.page);
  warn_if_heuristic_header_row(entry.name, context.page, profile->header_row, context.warnings);
  sink.reserve(sink.size() + 1 + profile->cells + entry.metadata.comments.size());
  emit_sheet_title(context.page, entry.name, sink, context.counter);
  return stream_cells(sheet_xml, entry, sheet, profile->header_row, context, sink);
}

}  // namespace kivo::formats::xlsx::sheets
