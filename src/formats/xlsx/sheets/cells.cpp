/*
 * Parses A1-style references and reads the attributes of cell and row tags, then uses them to
 * decide whether a worksheet can be streamed. read_cell_attributes takes the raw r, t and s values
 * in one pass. The *_of functions validate, unescape and convert those values, and the
 * *_from_attrs wrappers join both steps for one tag. determine_sheet_value_mode runs the streaming
 * type check over every cell tag of a sheet.
 */
#include "formats/xlsx/sheets/cells.hpp"

#include <algorithm>
#include <limits>

#include "formats/xml_utils.hpp"
#include "model/str_cat.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::xlsx::sheets {

namespace {

using xml::EventKind;
using xml_utils::local_name;

// The largest row accepted, and the value a saturated column index is clamped to.
constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();

// The first well-formed attribute of `tag` with this local name.
std::optional<xml::Attribute> first_attribute(const xml::Event& tag, std::string_view local) {
  for (const xml::Attribute& attribute : tag.attributes()) {
    if (!attribute.malformed() && local_name(attribute.qname) == local)
      return attribute;
  }
  return std::nullopt;
}

}  // namespace

std::optional<types::CellPosition> parse_cell_ref(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  uint64_t col = 0;
  uint64_t row = 0;
  bool has_digit = false;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      // OR-ing with 0x20 lowercases an ASCII letter, so 'B' and 'b' both give 2. For "AA", col
      // goes 1 and then 1*26+1 = 27, which is column index 26.
      const uint64_t letter = static_cast<uint64_t>((c | 0x20) - 'a' + 1);
      // Clamping at 2^32 stops long runs of letters from overflowing 64 bits. A clamped column
      // ends as index 4294967295, outside every sheet.
      col = std::min<uint64_t>(col * 26 + letter, uint64_t{kU32Max} + 1);
    } else if (c >= '0' && c <= '9') {
      has_digit = true;
      row = row * 10 + static_cast<uint64_t>(c - '0');
      // The check runs after each digit, so row stays far below the 64-bit limit. "4294967296" is
      // rejected as soon as its last digit is added.
      if (row > kU32Max)
        return std::nullopt;
    }
  }
  // A row of 0 is not a worksheet row, and a col of 0 means no letter was seen.
  if (!has_digit || col == 0 || row == 0)
    return std::nullopt;
  // Both parts become 0-based. After the clamp, col - 1 is at most 2^32 - 1, so the cast cannot
  // wrap.
  return types::CellPosition{static_cast<uint32_t>(row - 1),
                             static_cast<uint32_t>(std::min<uint64_t>(col - 1, kU32Max))};
}

std::optional<CellRect> parse_cell_rect_ref(std::string_view text) {
  // Only the first ':' splits the text. A second ':' after it rejects the whole text, and "A1:"
  // fails because its empty second piece does not parse.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    const auto cell = parse_cell_ref(text);
    if (!cell)
      return std::nullopt;
    return CellRect{cell->first, cell->second, cell->first, cell->second};
  }
  const std::string_view second = text.substr(colon + 1);
  if (second.find(':') != std::string_view::npos)
    return std::nullopt;
  const auto from = parse_cell_ref(text.substr(0, colon));
  const auto to = parse_cell_ref(second);
  if (!from || !to)
    return std::nullopt;
  // Each axis takes its own min and max, so "C1:A3" gives rows 0..2 and columns 0..2 even though
  // neither written corner is the top-left one.
  return CellRect{std::min(from->first, to->first), std::min(from->second, to->second),
                  std::max(from->first, to->first), std::max(from->second, to->second)};
}

CellAttributes read_cell_attributes(const xml::Event& tag) {
  CellAttributes read;
  for (const xml::Attribute& attribute : tag.attributes()) {
    if (attribute.malformed())
      continue;
    const std::string_view local = local_name(attribute.qname);
    // Only a one-letter local name can be r, t or s, so longer names are skipped before any
    // comparison. A prefixed x:r still counts as r.
    if (local.size() != 1)
      continue;
    std::optional<std::string_view>* slot = local == "r"   ? &read.ref
                                            : local == "t" ? &read.type
                                            : local == "s" ? &read.style
                                                           : nullptr;
    // The first well-formed occurrence of each name wins. Values stay raw, with their references
    // unresolved.
    if (slot != nullptr && !slot->has_value())
      *slot = attribute.raw_value;
  }
  return read;
}

namespace {

// An attribute value with its references resolved; borrows the raw value when it has none.
std::string_view unescaped(std::string_view raw, std::string& storage) {
  // Without '&' there is nothing to resolve, and the raw view is returned. Otherwise the result
  // views storage, so the caller's storage must outlive it.
  if (raw.find('&') == std::string_view::npos)
    return raw;
  storage = xml_utils::attr_value(raw);
  return storage;
}

}  // namespace

std::optional<std::string_view> cell_type_of(const CellAttributes& attributes) {
  // A type that is not valid UTF-8 is treated as absent. The type is returned raw, not unescaped.
  if (!attributes.type || !model::is_valid_utf8(*attributes.type))
    return std::nullopt;
  return attributes.type;
}

std::optional<uint32_t> cell_style_of(const CellAttributes& attributes) {
  if (!attributes.style)
    return std::nullopt;
  std::string storage;
  // The tests show the effect: "+3" gives 3 and "-1" gives none.
  return xml_utils::parse_decimal_u32(unescaped(*attributes.style, storage));
}

Result<types::CellPosition> cell_position_of(const CellAttributes& attributes, uint32_t default_row,
                                             uint32_t default_col) {
  // Without r the cell takes the caller's default position. A present but unparsable r is an
  // error, not a fallback.
  if (!attributes.ref)
    return types::CellPosition{default_row, default_col};
  std::string storage;
  const std::string_view value = unescaped(*attributes.ref, storage);
  if (const auto position = parse_cell_ref(value))
    return *position;
  return DazError::decode(
      "xlsx raw cell reference",
      model::str_cat("Malformed cell reference '", xml_utils::utf8_lossy(value), "'"));
}

std::optional<std::string_view> cell_type_from_attrs(const xml::Event& tag) {
  return cell_type_of(read_cell_attributes(tag));
}

std::optional<uint32_t> cell_style_from_attrs(const xml::Event& tag) {
  return cell_style_of(read_cell_attributes(tag));
}

uint32_t row_index_from_attrs(const xml::Event& tag, uint32_t default_row) {
  // Rows read their first well-formed r, and its value always goes through attr_value.
  const auto attribute = first_attribute(tag, "r");
  if (!attribute)
    return default_row;
  const auto value = xml_utils::parse_decimal_u32(xml_utils::attr_value(*attribute));
  // r is 1-based, so "5" gives 4. A value of 0, or one that does not parse, falls back to
  // default_row.
  return value && *value >= 1 ? *value - 1 : default_row;
}

Result<types::CellPosition> cell_ref_from_attrs(const xml::Event& tag, uint32_t default_row,
                                                uint32_t default_col) {
  return cell_position_of(read_cell_attributes(tag), default_row, default_col);
}

bool is_streamable_cell_type(std::optional<std::string_view> type) {
  if (!type)
    return true;
  // Comparison is exact and case-sensitive, so an empty t="" is not streamable.
  return *type == "b" || *type == "d" || *type == "e" || *type == "n" || *type == "s" ||
         *type == "str" || *type == "inlineStr";
}

SheetValueMode determine_sheet_value_mode(std::string_view sheet_xml) {
  SheetValueMode mode;
  xml::XmlTokenizer tokenizer(sheet_xml, {.trim_text = true});
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      return mode;
    // Ill-formed XML ends the scan at once and keeps any needs_shared_strings already found. The
    // test expects {true, true} when an s cell precedes the error.
    if (event.kind == EventKind::Error) {
      mode.needs_workbook = true;
      return mode;
    }
    // Both <c> and <c/> are checked; every other event and element is skipped.
    if ((event.kind != EventKind::Start && event.kind != EventKind::Empty) ||
        local_name(event.name) != "c")
      continue;
    const auto type = cell_type_from_attrs(event);
    // The first non-streamable cell decides the result, so later cells are never looked at.
    if (!is_streamable_cell_type(type)) {
      mode.needs_workbook = true;
      return mode;
    }
    // A single s cell is enough to need the shared strings; the scan continues in case a later
    // cell needs the workbook.
    if (type && *type == "s")
      mode.needs_shared_strings = true;
  }
}

}  // namespace kivo::formats::xlsx::sheets
