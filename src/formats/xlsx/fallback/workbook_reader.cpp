/*
 * Opens a spreadsheet package from zip bytes and reads its worksheets' cells without the main
 * sheet pipeline. `Workbook::open` parses the workbook part for sheet names and resolves each to a
 * worksheet part path, keeping `names_` and `paths_` index-aligned. `read_sheet` then streams that
 * part through one tokenizer and passes cell content to `typed_value` via `read_cell`. It returns
 * cells sorted by row and column with one value per position, plus counts of cells outside the
 * sheet limits and of cells with unusable references. Shared strings load on the first sheet read
 * and are cached for later ones.
 */
#include "formats/xlsx/fallback/workbook_reader.hpp"

#include <algorithm>
#include <charconv>

#include "formats/xlsx/sheets/cell_content.hpp"
#include "formats/xlsx/sheets/cells.hpp"
#include "formats/xlsx/sheets/package.hpp"
#include "formats/xlsx/workbook_support.hpp"
#include "formats/xlsx/xstring.hpp"
#include "formats/xml/tokenizer.hpp"
#include "formats/xml_utils.hpp"

namespace kivo::formats::xlsx::fallback {

namespace {

using xml::EventKind;
using xml_utils::local_name;

constexpr std::string_view kWorkbookPart = "xl/workbook.xml";

// Returns an empty view when the text is all space. For "  7 \n", first is 2 and the last
// non-space is 2, so the length is 2 - 2 + 1 = 1 and the result is "7".
std::string_view trim_xml_space(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

CellValue string_value(std::string text) {
  return CellValue{CellValue::Kind::String, 0, false, std::move(text)};
}

// Maps a written error literal to its short name; any other text is kept as a string value instead
// of an error.
CellValue error_value(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kErrors[] = {
      {"#DIV/0!", "Div0"}, {"#N/A", "NA"},   {"#NAME?", "Name"},   {"#NULL!", "Null"},
      {"#NUM!", "Num"},    {"#REF!", "Ref"}, {"#VALUE!", "Value"}, {"#GETTING_DATA", "GettingData"},
  };
  for (const auto& [written, name] : kErrors) {
    if (text == written)
      return CellValue{CellValue::Kind::Error, 0, false, std::string(name)};
  }
  return string_value(std::string(text));
}

// The typed value of a cell from its type, value text and inline text.
CellValue typed_value(std::optional<std::string_view> type, bool has_value, std::string value,
                      std::string inline_text, const std::vector<std::string>& shared) {
  // Every type reads the trimmed text. A number must consume the whole text: for "12abc",
  // from_chars stops at 'a', so the cell becomes the string "12abc".
  const std::string_view trimmed = trim_xml_space(value);
  if (!type || *type == "n") {
    if (!has_value || trimmed.empty())
      return {};
    double number = 0;
    const auto [end, error] =
        std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    if (error == std::errc() && end == trimmed.data() + trimmed.size())
      return CellValue{CellValue::Kind::Float, number, false, {}};
    return string_value(std::string(trimmed));
  }
  if (*type == "s") {
    // An unparsable or out-of-range shared-string index yields an empty value rather than a
    // failure.
    const auto index = xml_utils::parse_decimal_u32(trimmed);
    if (!index || *index >= shared.size())
      return {};
    return string_value(shared[*index]);
  }
  if (*type == "str")
    return string_value(decode_xstring_escapes(std::string(trimmed)));
  if (*type == "inlineStr")
    return string_value(decode_xstring_escapes(std::string(trim_xml_space(inline_text))));
  // Only "1" or "true" give true; any other text, including empty, gives false.
  if (*type == "b")
    return CellValue{CellValue::Kind::Bool, 0, trimmed == "1" || trimmed == "true", {}};
  if (*type == "e")
    return error_value(trimmed);
  if (*type == "d")
    return CellValue{CellValue::Kind::IsoDateTime, 0, false, std::string(trimmed)};
  // Any other type keeps its text, so no data is lost.
  const std::string_view text = has_value ? trimmed : trim_xml_space(inline_text);
  return text.empty() ? CellValue{} : string_value(decode_xstring_escapes(std::string(text)));
}

// Reads a cell's content up to its end tag; false when the document ends or breaks first.
bool read_cell(xml::XmlTokenizer& tokenizer, std::optional<std::string_view> type,
               const std::vector<std::string>& shared, CellValue& out) {
  // Feeds events from the shared tokenizer, so on success the tokenizer stands just past the
  // cell's end tag and `read_cells` continues from there.
  sheets::CellContent content;
  while (true) {
    switch (content.feed(tokenizer.next())) {
      case sheets::CellContent::Step::Broken: return false;
      case sheets::CellContent::Step::End:
        out = typed_value(type, content.has_value, std::move(content.value),
                          std::move(content.inline_text), shared);
        return true;
      case sheets::CellContent::Step::More: break;
    }
  }
}

// Every used cell of a worksheet, salvaging the cells before any damage.
SheetCells read_cells(std::string_view sheet_xml, const std::vector<std::string>& shared) {
  // `row_cursor` and `next_col` give positions to rows and cells that carry no reference. Each
  // increment stops at UINT32_MAX so it cannot wrap to 0.
  std::vector<Cell> cells;
  uint64_t outside = 0;
  uint64_t bad_reference = 0;
  uint32_t row_cursor = 0, next_col = 0;
  xml::XmlTokenizer tokenizer(sheet_xml);
  while (true) {
    const xml::Event& event = tokenizer.next();
    // A tokenizer error ends the scan but keeps every cell read so far.
    if (event.kind == EventKind::Eof || event.kind == EventKind::Error)
      break;
    if (event.kind != EventKind::Start && event.kind != EventKind::Empty &&
        event.kind != EventKind::End)
      continue;
    const std::string_view local = local_name(event.name);
    if (local == "row") {
      if (event.kind == EventKind::Start) {
        row_cursor = sheets::row_index_from_attrs(event, row_cursor);
      } else if (event.kind == EventKind::End) {
        // A closing row tag moves the cursor to the next row. Any row tag restarts the implicit
        // column at 0.
        row_cursor = row_cursor == UINT32_MAX ? row_cursor : row_cursor + 1;
      }
      next_col = 0;
      continue;
    }
    if (local != "c" || event.kind == EventKind::End)
      continue;
    const sheets::CellAttributes attributes = sheets::read_cell_attributes(event);
    const auto position = sheets::cell_position_of(attributes, row_cursor, next_col);
    const bool usable = position && sheets::within_sheet_limits(position->first, position->second);
    // An explicit position also moves the cursors, so a following cell without a reference lands
    // one column to its right. Without a position, the column still advances.
    if (position) {
      row_cursor = position->first;
      next_col = position->second == UINT32_MAX ? position->second : position->second + 1;
    } else {
      next_col = next_col == UINT32_MAX ? next_col : next_col + 1;
    }
    // Counted before reading the content, so out-of-limit cells count even when empty.
    // Unpositioned cells count only when they hold a value.
    if (position && !usable)
      ++outside;
    if (event.kind == EventKind::Empty)
      continue;
    const auto type = sheets::cell_type_of(attributes);
    CellValue value;
    // A broken cell stops the scan; earlier cells are kept.
    if (!read_cell(tokenizer, type, shared, value))
      break;
    if (!position && value.kind != CellValue::Kind::Empty)
      ++bad_reference;
    if (usable && value.kind != CellValue::Kind::Empty)
      cells.push_back(Cell{position->first, position->second, std::move(value)});
  }
  // Stable sort keeps document order among equal positions, so the loop below keeps the later one:
  // "a" then "b" at the same position leaves "b".
  std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
    return std::tie(a.row, a.col) < std::tie(b.row, b.col);
  });
  // One value per position: the last one written wins, as it would on a sheet.
  std::vector<Cell> unique;
  unique.reserve(cells.size());
  for (Cell& cell : cells) {
    if (!unique.empty() && unique.back().row == cell.row && unique.back().col == cell.col)
      unique.back() = std::move(cell);
    else
      unique.push_back(std::move(cell));
  }
  return SheetCells{std::move(unique), outside, bad_reference};
}

}  // namespace

// Every failure is returned as a message string. Warnings collected in `scratch` are discarded.
std::variant<Workbook, std::string> Workbook::open(std::span<const std::byte> bytes) {
  zip::ZipResult<zip::ZipArchive> opened = zip::ZipArchive::open(bytes);
  if (!opened.ok())
    return opened.error().description;
  Workbook workbook(std::move(opened).value());
  std::vector<model::Warning> scratch;
  const auto part =
      sheets::read_zip_entry_raw(workbook.archive_, kWorkbookPart, std::nullopt, scratch);
  if (!part)
    return "Missing required part: " + std::string(kWorkbookPart);
  // A missing or unparsable workbook part is fatal. The relationships part is optional, and if it
  // fails to parse the targets simply stay empty.
  auto descriptors = sheets::parse_workbook_sheet_descriptors(*part);
  if (const std::string* error = std::get_if<std::string>(&descriptors))
    return "Failed to parse " + std::string(kWorkbookPart) + ": " + *error;

  sheets::RelationshipTargets targets;
  const auto rels = sheets::read_zip_entry_optional(
      workbook.archive_, sheets::relationships_path_for_part(kWorkbookPart), std::nullopt, scratch);
  if (rels) {
    auto parsed = sheets::parse_relationship_targets(*rels, "worksheet");
    if (auto* map = std::get_if<sheets::RelationshipTargets>(&parsed))
      targets = std::move(*map);
  }
  for (const sheets::SheetDescriptor& descriptor :
       std::get<std::vector<sheets::SheetDescriptor>>(descriptors)) {
    workbook.names_.push_back(descriptor.name);
    const auto target = targets.find(descriptor.relationship_id);
    if (target != targets.end()) {
      // With relationships present but the id unmapped, the sheet gets no path and no guess is
      // tried.
      workbook.paths_.push_back(sheets::resolve_relationship_target(kWorkbookPart, target->second));
    } else if (!rels) {
      // Without the workbook's relationships, try the conventional part name of the n-th sheet.
      std::string guess = "xl/worksheets/sheet" + std::to_string(workbook.names_.size()) + ".xml";
      const bool exists = workbook.archive_.locate(guess).has_value();
      workbook.paths_.push_back(exists ? std::optional<std::string>(std::move(guess))
                                       : std::nullopt);
    } else {
      workbook.paths_.push_back(std::nullopt);
    }
  }
  return workbook;
}

// A load failure caches an empty list, so later calls do not retry and every shared-string
// reference reads as empty.
const std::vector<std::string>& Workbook::shared_strings() {
  if (!shared_strings_)
    shared_strings_ =
        workbook_support::load_shared_strings(archive_).value_or(std::vector<std::string>{});
  return *shared_strings_;
}

std::variant<SheetCells, std::string> Workbook::read_sheet(std::string_view name) {
  // With duplicate names, the first match is used. Its index selects the path, since `paths_` is
  // aligned with `names_`.
  const auto found = std::find(names_.begin(), names_.end(), name);
  if (found == names_.end())
    return "no sheet named '" + std::string(name) + "'";
  const std::optional<std::string>& path = paths_[static_cast<size_t>(found - names_.begin())];
  if (!path)
    return "sheet '" + std::string(name) + "' has no worksheet part";
  zip::ZipResult<std::vector<std::byte>> part = archive_.read(*path);
  if (!part.ok())
    return "cannot read " + *path + ": " + part.error().description;
  // Shared strings load here only when the worksheet part was read successfully.
  return read_cells(sheets::as_text(part.value()), shared_strings());
}

}  // namespace kivo::formats::xlsx::fallback
