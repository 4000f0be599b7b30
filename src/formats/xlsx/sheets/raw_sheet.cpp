#include "formats/xlsx/sheets/raw_sheet.hpp"

#include "formats/xlsx/sheets/cell_content.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <span>

#include "formats/xlsx/number_format/format_value.hpp"
#include "formats/xlsx/number_format/general_formatter.hpp"
#include "formats/xlsx/xstring.hpp"
#include "formats/xlsx/sheets/cells.hpp"
#include "formats/xlsx/sheets/emit.hpp"
#include "formats/xlsx/sheets/package.hpp"
#include "formats/xlsx/sheets/table_order.hpp"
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
  if (const unsigned char first = static_cast<unsigned char>(body.front());
      (first | 0x20) >= 'a' && (first | 0x20) <= 'z') {
    const std::string lower = model::ascii_lower(body);
    if (lower == "inf" || lower == "infinity")
      return negative ? -HUGE_VAL : HUGE_VAL;
    if (lower == "nan")
      return negative ? -std::nan("") : std::nan("");
  }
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

// The General text of a plain decimal ("-12.50", "0.001") that General shows as written but for
// trailing fractional zeros: at most 15 significant digits, a magnitude of 0 or from 1e-4 up to
// 1e15, no exponent and no superfluous leading zero. Any such decimal reads back from the nearest
// double unchanged, so the General formatter would give the same digits. None for anything else.
std::optional<std::string_view> general_text_as_written(std::string_view text) {
  constexpr std::size_t kMaxIntegerDigits = 15;
  constexpr std::size_t kMaxFractionLeadingZeros = 3;
  constexpr std::size_t kMaxSignificantDigits = 15;
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string_view body = text;
  if (!body.empty() && body.front() == '-')
    body.remove_prefix(1);
  const std::size_t point = body.find('.');
  const std::string_view integer = body.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
  if (integer.empty() || integer.size() > kMaxIntegerDigits ||
      (integer.front() == '0' && integer.size() > 1) ||
      !std::all_of(integer.begin(), integer.end(), is_digit) ||
      !std::all_of(fraction.begin(), fraction.end(), is_digit))
    return std::nullopt;
  while (!fraction.empty() && fraction.back() == '0')
    fraction.remove_suffix(1);
  std::size_t significant = 0;
  if (integer != "0") {
    significant = integer.size() + fraction.size();
  } else if (!fraction.empty()) {
    const std::size_t leading_zeros = fraction.find_first_not_of('0');
    if (leading_zeros > kMaxFractionLeadingZeros)
      return std::nullopt;
    significant = fraction.size() - leading_zeros;
  } else {
    return std::string_view("0");  // zero, with or without a sign
  }
  if (significant > kMaxSignificantDigits)
    return std::nullopt;
  const std::size_t shown =
      fraction.empty() ? text.size() - body.size() + integer.size()
                       : static_cast<std::size_t>(fraction.data() - text.data()) + fraction.size();
  return text.substr(0, shown);
}

Warning sheet_warning(std::string message, const RawCellContext& context, WarningKind kind) {
  return Warning{std::move(message), context.page, kind};
}

std::string numeric_text(std::string value, std::optional<uint32_t> style, RawCellContext& context,
                         std::string_view sheet_name) {
  const number_format::CompiledFormat* compiled = context.styles.compiled_for_style(style);
  if (compiled == nullptr) {
    // A number under General or the text format "@" shows as a spreadsheet shows it, in General
    // ("1.2010000000000001" and "1.201E0" both as "1.201"); a value that is no number as stored.
    if (const std::optional<std::string_view> shown = general_text_as_written(value)) {
      if (shown->size() == value.size())
        return value;
      return std::string(*shown);
    }
    const auto number = parse_float(value);
    return number ? number_format::general_formatter::format_general(*number) : value;
  }
  const auto number = parse_float(value);
  if (!number) {
    context.cell_warnings.add(sheet_warning("Styled numeric cell in sheet " + quoted(sheet_name) +
                                                " carried non-numeric value '" + value + "'",
                                            context, WarningKind::MalformedContent));
    return value;
  }
  number_format::FormattedValue formatted = compiled->format(*number, context.date1904);
  if (!formatted.warnings.empty()) {
    std::vector<Warning> said;
    number_format::push_format_warnings_into(formatted, context.page, said);
    // The cells of one format fold into one warning whatever their values.
    for (std::size_t idx = 0; idx < said.size(); ++idx) {
      number_format::FormatWarning unvalued = formatted.warnings[idx];
      unvalued.value.clear();
      context.cell_warnings.add(std::move(said[idx]),
                                number_format::format_warning_message(unvalued));
    }
  }
  return std::move(formatted.text);
}

std::string shared_string_text(std::string_view value, RawCellContext& context,
                               std::string_view sheet_name) {
  const auto index = xml_utils::parse_decimal_u32(value);
  if (!index) {
    context.cell_warnings.add(sheet_warning("Shared string index '" + std::string(value) +
                                                "' is malformed in sheet " + quoted(sheet_name),
                                            context, WarningKind::MalformedContent));
    return {};
  }
  if (*index < context.shared_strings.size())
    return context.shared_strings[*index];
  context.cell_warnings.add(sheet_warning("Shared string index " + std::to_string(*index) +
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

Result<std::string> read_raw_cell_content(xml::XmlTokenizer& tokenizer,
                                          std::optional<std::string_view> type,
                                          std::optional<uint32_t> style, RawCellContext& context,
                                          std::string_view sheet_name) {
  constexpr std::string_view kContext = "xlsx raw sheet cell";
  CellContent content;
  for (CellContent::Step step = CellContent::Step::More; step != CellContent::Step::End;) {
    step = content.feed(tokenizer.next());
    if (step == CellContent::Step::Broken) {
      if (!tokenizer.error().empty())
        return DazError::decode(std::string(kContext), tokenizer.error());
      return DazError::decode(std::string(kContext), "Unexpected EOF while reading cell");
    }
  }
  const std::string& value = content.value;
  const std::string& inline_text = content.inline_text;
  const bool has_formula = content.has_formula, has_value = content.has_value,
             has_inline = content.has_inline;
  if (has_formula && !has_value && !has_inline) {
    context.cell_warnings.add(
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
  if (*type == "d")
    return trimmed_value;
  if (*type == "str")
    return decode_xstring_escapes(std::move(trimmed_value));
  if (*type == "e")
    return trimmed_value.empty() ? std::string() : "#ERR:" + trimmed_value;
  if (*type == "s")
    return shared_string_text(trimmed_value, context, sheet_name);
  if (*type == "inlineStr")
    return decode_xstring_escapes(std::string(trim_xml_space(inline_text)));
  context.cell_warnings.add(sheet_warning("Unsupported raw XLSX cell type '" + std::string(*type) +
                                              "' in sheet " + quoted(sheet_name) +
                                              "; skipped cell content",
                                          context, WarningKind::PartialExtraction));
  return std::string();
}

namespace {

// What the streaming pass learns about the sheet as it goes: the grid extent, the facts of the
// header-row guess, and where the first row's cells went.
struct StreamedExtent {
  RawSheetProfile profile;
  bool later_row_seen = false;
  bool row0_all_strings = true;
  bool row0_has_string = false;
  std::vector<size_t> row0_primitives;  // indices in the sink of cells emitted in row 0
  bool ended_early = false;             // the part stopped inside open elements or held none
  HiddenCells hidden;                   // cells with content under merged ranges
};

void note_row(uint32_t row, StreamedExtent& extent) {
  if (row < types::kMaxSheetRows)
    extent.profile.rows = std::max(extent.profile.rows, row + 1);
  extent.later_row_seen = extent.later_row_seen || row != 0;
}

void note_cell(uint32_t row, uint32_t col, std::optional<std::string_view> type,
               StreamedExtent& extent) {
  ++extent.profile.cells;
  extent.profile.rows = std::max(extent.profile.rows, row + 1);
  extent.profile.cols = std::max(extent.profile.cols, col + 1);
  if (row == 0) {
    if (is_string_type(type))
      extent.row0_has_string = true;
    else
      extent.row0_all_strings = false;
  }
}

// Whether row 0 may still turn out to be a guessed header (its cells would become header cells).
bool header_still_possible(const StreamedExtent& extent,
                           const types::SheetNativeMetadata& metadata) {
  return metadata.tables.empty() && extent.row0_all_strings;
}

// Reading for a receiver, `held` keeps only the cells of row 0 while that row may still become the
// header; every other cell goes on as soon as it is emitted, and the held ones go on as soon as the
// header is ruled out, so that in the usual sheet they arrive in emission order.
void pass_on_settled(std::vector<model::Primitive>& held, StreamedExtent& extent,
                     const types::SheetNativeMetadata& metadata,
                     model::PrimitiveReceiver& receiver) {
  if (!header_still_possible(extent, metadata)) {
    for (model::Primitive& cell : held)
      receiver.add(std::move(cell));
    held.clear();
    extent.row0_primitives.clear();
    return;
  }
  const bool last_in_row0 =
      !extent.row0_primitives.empty() && extent.row0_primitives.back() + 1 == held.size();
  if (!held.empty() && !last_in_row0) {
    receiver.add(std::move(held.back()));
    held.pop_back();
  }
}

// Upper bound of the cells in a worksheet, for reserving the sink once.
size_t estimated_cells(std::string_view sheet_xml) {
  size_t count = 0;
  for (size_t pos = sheet_xml.find("<c"); pos != std::string_view::npos;
       pos = sheet_xml.find("<c", pos + 2))
    ++count;
  return count;
}

// Where the emitted cells of a sheet went, and the notes of cells that hold no value, emitted in
// sheet order among the cells.
struct EmittedCells {
  // Sheet position of each cell primitive emitted (kept only for a sheet with native tables,
  // whose cells are put in table order at the end).
  std::vector<types::CellPosition> positions;
  bool keep_positions = false;
  std::set<types::CellPosition> seen_comments;  // notes emitted, or standing on a cell element
};

// Emits one cell (a value, or a note alone) at its sheet position and hands it on when it is final.
void emit_streamed_cell(const SheetProcessingEntry& entry, const SheetContext& sheet,
                        RawCellContext& context, std::vector<model::Primitive>& sink,
                        model::PrimitiveReceiver* receiver, StreamedExtent& extent,
                        EmittedCells& emitted, types::CellPosition position, std::string&& text) {
  const auto [row, col] = position;
  const size_t before = sink.size();
  extent.hidden.note(
      emit_sheet_cell(sheet, row, col, std::move(text), std::nullopt, sink, context.counter), row,
      col);
  if (sink.size() == before)
    return;
  if (row == 0)
    extent.row0_primitives.push_back(before);
  if (emitted.keep_positions)
    emitted.positions.push_back(position);
  else if (receiver != nullptr)
    pass_on_settled(sink, extent, entry.metadata, *receiver);
}

// Emits the notes of cells without a cell element that stand before `position` in sheet order.
void emit_notes_before(const SheetProcessingEntry& entry, const SheetContext& sheet,
                       RawCellContext& context, std::vector<model::Primitive>& sink,
                       model::PrimitiveReceiver* receiver, StreamedExtent& extent,
                       EmittedCells& emitted,
                       std::map<types::CellPosition, std::string>::const_iterator& next_note,
                       std::optional<types::CellPosition> position) {
  const auto& comments = entry.metadata.comments;
  for (; next_note != comments.end() && (!position || next_note->first < *position); ++next_note) {
    const types::CellPosition note_at = next_note->first;
    if (!within_sheet_limits(note_at.first, note_at.second) ||
        !emitted.seen_comments.insert(note_at).second)
      continue;
    emit_streamed_cell(entry, sheet, context, sink, receiver, extent, emitted, note_at,
                       std::string());
  }
}

// The one pass over the worksheet: every cell element to a primitive on a unit grid (boxes in
// cells; process_sheet_raw scales them once the extent is known), the extent gathered on the way.
Result<void> stream_cells(std::string_view sheet_xml, const SheetProcessingEntry& entry,
                          const SheetContext& sheet, RawCellContext& context,
                          std::vector<model::Primitive>& sink, model::PrimitiveReceiver* receiver,
                          StreamedExtent& extent, EmittedCells& emitted) {
  const auto& comments = entry.metadata.comments;
  auto next_note = comments.begin();
  uint32_t row_cursor = 0, next_col = 0;
  xml::XmlTokenizer tokenizer(sheet_xml);
  bool saw_element = false;
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof) {
      extent.ended_early = tokenizer.depth() > 0 || !saw_element;
      return {};
    }
    if (event.kind == EventKind::Error)
      return DazError::decode(
          "xlsx raw sheet streaming",
          "Failed to parse sheet " + quoted(entry.name) + ": " + tokenizer.error());
    if (event.kind != EventKind::Start && event.kind != EventKind::Empty &&
        event.kind != EventKind::End)
      continue;
    saw_element = true;
    const std::string_view local = local_name(event.name);
    if (local == "row") {
      if (event.kind == EventKind::Start) {
        row_cursor = row_index_from_attrs(event, row_cursor);
        note_row(row_cursor, extent);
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
    const auto type = cell_type_of(attributes);
    if (!within_sheet_limits(row, col)) {
      ++extent.profile.cells_outside_limits;
      if (event.kind == EventKind::Start) {
        if (auto skipped = skip_cell(tokenizer, "xlsx raw sheet cell"); !skipped)
          return std::move(skipped).error();
      }
      continue;
    }
    emit_notes_before(entry, sheet, context, sink, receiver, extent, emitted, next_note,
                      types::CellPosition{row, col});
    note_cell(row, col, type, extent);
    const bool commented = !comments.empty() && comments.contains({row, col});
    // A cell written after a later one (out of sheet order) may find its note gone out alone
    // already; its value is still read, with the note.
    if (commented && !emitted.seen_comments.insert({row, col}).second && event.kind != EventKind::Start)
      continue;
    std::string text;
    if (event.kind == EventKind::Start) {
      auto content =
          read_raw_cell_content(tokenizer, type, cell_style_of(attributes), context, entry.name);
      if (!content && tokenizer.next().kind == EventKind::Eof) {
        // Cut inside the cell: the cells before it stand as read, formats and all.
        extent.ended_early = true;
        return {};
      }
      if (!content)
        return std::move(content).error();
      text = std::move(*content);
    } else if (!commented) {
      continue;
    }
    emit_streamed_cell(entry, sheet, context, sink, receiver, extent, emitted, {row, col},
                       std::move(text));
  }
}

// Row 0 turned out to be a guessed header: its cells become header cells.
void mark_header_row(std::vector<model::Primitive>& sink, const std::vector<size_t>& indices) {
  for (const size_t idx : indices) {
    model::Primitive& cell = sink[idx];
    if (cell.hints.empty())
      continue;
    const auto* table_cell = cell.hints[0].kind.get_if<model::hint_kind::TableCell>();
    if (table_cell == nullptr)
      continue;
    cell.hints[0] = model::SemanticHint::from_format(
        model::HintKind(model::hint_kind::TableHeader{table_cell->col}));
    cell.text()->bold = true;
  }
}

// Boxes in cells (from the unit grid) to fractions of the sheet's grid.
void scale_boxes(std::span<model::Primitive> cells, uint32_t rows, uint32_t cols) {
  const float row_count = static_cast<float>(rows);
  const float col_count = static_cast<float>(cols);
  for (model::Primitive& cell : cells) {
    cell.bbox.x /= col_count;
    cell.bbox.width /= col_count;
    cell.bbox.y /= row_count;
    cell.bbox.height /= row_count;
  }
}

}  // namespace

namespace {

// process_sheet_raw into the list `sink`, or, with a receiver, through `sink` as the list of the
// primitives held back (see pass_on_settled), everything else going on to the receiver at once.
Result<void> read_sheet(zip::ZipArchive& archive, const SheetProcessingEntry& entry,
                        RawCellContext& context, std::vector<model::Primitive>& sink,
                        model::PrimitiveReceiver* receiver) {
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

  // One pass: the title goes first and the cells follow on a unit grid; the header guess, the
  // grid size and an empty sheet are settled at the end.
  const size_t first = sink.size();
  const size_t first_warning = context.warnings.size();
  const uint64_t first_counter = context.counter;
  const size_t first_received = receiver != nullptr ? receiver->mark() : 0;
  // Everything emitted so far is dropped: the sheet yields nothing.
  const auto take_back = [&] {
    sink.resize(first);
    context.counter = first_counter;
    if (receiver != nullptr)
      receiver->roll_back(first_received);
  };
  const size_t expected = 1 + estimated_cells(sheet_xml) + entry.metadata.comments.size();
  if (receiver == nullptr)
    sink.reserve(first + expected);
  else
    receiver->expect(expected);
  emit_sheet_title(context.page, entry.name, sink, context.counter);
  if (receiver != nullptr) {
    for (model::Primitive& title : std::span(sink).subspan(first))
      receiver->add(std::move(title));
    sink.resize(first);
  }
  const size_t first_cell = sink.size();
  const SheetContext unit_grid(entry.metadata, 1, 1, context.page);
  StreamedExtent extent;
  EmittedCells emitted;
  // A sheet with native tables is put in table order once read, so its cells are held till then.
  emitted.keep_positions = !entry.metadata.tables.empty();
  auto streamed =
      stream_cells(sheet_xml, entry, unit_grid, context, sink, receiver, extent, emitted);
  context.cell_warnings.settle(context.warnings, "cells");
  if (!streamed) {
    take_back();
    return streamed;
  }
  {
    auto next_note = entry.metadata.comments.begin();
    emit_notes_before(entry, unit_grid, context, sink, receiver, extent, emitted, next_note,
                      std::nullopt);
  }

  RawSheetProfile& profile = extent.profile;
  const auto [comment_rows, comment_cols] = comment_bounds(entry.metadata);
  profile.rows = std::max(profile.rows, comment_rows);
  profile.cols = std::max(profile.cols, comment_cols);
  if (entry.metadata.tables.empty() && extent.later_row_seen && extent.row0_all_strings &&
      extent.row0_has_string)
    profile.header_row = 0;
  if (extent.ended_early)
    context.warnings.push_back(sheet_warning("Sheet " + quoted(entry.name) + ": worksheet part " +
                                                 *entry.worksheet_path +
                                                 " ends early; the cells after the cut are missing",
                                             context, WarningKind::TruncatedContent));
  if (profile.cells_outside_limits > 0)
    context.warnings.push_back(sheet_warning(
        "Sheet " + quoted(entry.name) + ": skipped " +
            std::to_string(profile.cells_outside_limits) +
            " cell(s) outside the spreadsheet limits of 1048576 rows and 16384 columns",
        context, WarningKind::PartialExtraction));
  if (profile.rows == 0 || profile.cols == 0) {
    warn_if_links_not_shown(entry.name, unit_grid, context.warnings);
    take_back();
    return {};
  }
  std::vector<model::Warning> header_warning;
  warn_if_heuristic_header_row(entry.name, context.page, profile.header_row, header_warning);
  context.warnings.insert(context.warnings.begin() + static_cast<std::ptrdiff_t>(first_warning),
                          header_warning.begin(), header_warning.end());
  if (profile.header_row)
    mark_header_row(sink, extent.row0_primitives);
  warn_if_merges_hid_cells(entry.name, context.page, extent.hidden, context.warnings);
  warn_if_links_not_shown(entry.name, unit_grid, context.warnings);
  order_by_table(unit_grid, std::span(sink).subspan(first_cell), emitted.positions);
  scale_boxes(std::span(sink).subspan(first_cell), profile.rows, profile.cols);
  if (receiver != nullptr) {
    for (model::Primitive& cell : std::span(sink).subspan(first))
      receiver->add(std::move(cell));
    sink.resize(first);
  }
  return {};
}

}  // namespace

Result<void> process_sheet_raw(zip::ZipArchive& archive, const SheetProcessingEntry& entry,
                               RawCellContext& context, std::vector<model::Primitive>& sink) {
  return read_sheet(archive, entry, context, sink, nullptr);
}

Result<void> process_sheet_raw(zip::ZipArchive& archive, const SheetProcessingEntry& entry,
                               RawCellContext& context, model::PrimitiveReceiver& receiver) {
  std::vector<model::Primitive> held;
  return read_sheet(archive, entry, context, held, &receiver);
}

}  // namespace kivo::formats::xlsx::sheets
