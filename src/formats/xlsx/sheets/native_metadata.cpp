/*
 * Reads a worksheet part once, tag by tag, collecting merged ranges, pending hyperlinks, table
 * part ids and the cell-type facts that set the sheet's value mode. The sheet's relationships part
 * is then read once and shared by comment enrichment, table loading and hyperlink resolution,
 * which turn the pending ids into table parts read from the archive and into URLs. Merges, tables
 * and hyperlinks are finally sorted by their corners, so output order does not follow element
 * order. Each problem becomes a warning tagged with the sheet index, and what was read before it
 * is kept.
 */
#include "formats/xlsx/sheets/native_metadata.hpp"

#include <algorithm>
#include <string>
#include <tuple>
#include <variant>

#include "formats/xlsx/sheets/cells.hpp"
#include "formats/xlsx/sheets/comments.hpp"
#include "formats/xlsx/sheets/package.hpp"
#include "formats/xml/tokenizer.hpp"
#include "formats/xml_utils.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::xlsx::sheets {

namespace {

using model::Warning;
using model::WarningKind;
using types::SheetHyperlink;
using types::SheetMergedRange;
using types::SheetNativeMetadata;
using types::SheetNativeTable;
using xml::EventKind;
using xml_utils::local_name;

// A hyperlink element before its relationship is resolved.
struct PendingSheetHyperlink {
  // The r:id attribute, matched by local name so any prefix is taken, naming one of the sheet's
  // hyperlink relationships.
  std::optional<std::string> relationship_id;
  // A place in the workbook; it reaches the URL after a '#'.
  std::optional<std::string> location;
  CellRect range;
};

// Everything one pass over the worksheet yields; relationships, tables and URLs are handled only
// after the pass ends.
struct WorksheetScan {
  std::vector<SheetMergedRange> merges;
  std::vector<PendingSheetHyperlink> hyperlinks;
  std::vector<std::string> table_ids;
  // Set by note_cell_type; needs_workbook is also set when the worksheet XML fails to parse.
  SheetValueMode value_mode;
  // Once true, later cells are not examined, so needs_shared_strings keeps whatever it had at that
  // point.
  bool value_mode_decided = false;  // an unstreamable cell was seen
};

// The value-mode decision for one cell tag.
void note_cell_type(const xml::Event& tag, WorksheetScan& scan) {
  // After the first unstreamable cell the decision is final, and the remaining cells cost no
  // attribute reading.
  if (scan.value_mode_decided)
    return;
  const auto type = cell_type_of(read_cell_attributes(tag));
  if (!is_streamable_cell_type(type)) {
    scan.value_mode.needs_workbook = true;
    scan.value_mode_decided = true;
  } else if (type && *type == "s") {
    scan.value_mode.needs_shared_strings = true;
  }
}

// Wraps a sheet name in single quotes for warning texts, e.g. S becomes 'S'; quotes inside the
// name are left as they are.
std::string quoted(std::string_view sheet_name) {
  return model::str_cat("\'", sheet_name, "\'");
}

// Each well-formed ref becomes a merge stored as its top-left corner plus row and column counts; a
// ref that does not parse is dropped without a warning. Example: A1:C2 has rows 0 to 1 and columns
// 0 to 2, giving {0, 0, 2, 3}.
void read_merge(const xml::Event& tag, WorksheetScan& scan) {
  for (const xml::Attribute& attribute : tag.attributes()) {
    if (attribute.malformed() || local_name(attribute.qname) != "ref")
      continue;
    if (const auto rect = parse_cell_rect_ref(xml_utils::attr_value(attribute)))
      scan.merges.push_back(SheetMergedRange{rect->first_row, rect->first_col,
                                             rect->last_row - rect->first_row + 1,
                                             rect->last_col - rect->first_col + 1});
  }
}

void read_hyperlink(const xml::Event& tag, std::string_view sheet_name, uint32_t sheet_index,
                    WorksheetScan& scan, std::vector<Warning>& warnings) {
  // Attributes are matched by local name, so r:id fills id; a repeated attribute keeps its last
  // value.
  std::optional<std::string> ref, id, location;
  for (const xml::Attribute& attribute : tag.attributes()) {
    if (attribute.malformed())
      continue;
    const std::string_view local = local_name(attribute.qname);
    if (local == "ref")
      ref = xml_utils::attr_value(attribute);
    else if (local == "id")
      id = xml_utils::attr_value(attribute);
    else if (local == "location")
      location = xml_utils::attr_value(attribute);
  }
  // A link without a usable range is dropped with a warning, whatever id or location it carries.
  if (!ref) {
    warnings.push_back(
        Warning{"Hyperlink metadata is missing a ref attribute in sheet " + quoted(sheet_name),
                sheet_index, WarningKind::MalformedContent});
    return;
  }
  const auto range = parse_cell_rect_ref(*ref);
  if (!range) {
    warnings.push_back(
        Warning{"Hyperlink ref '" + *ref + "' in sheet " + quoted(sheet_name) + " is malformed",
                sheet_index, WarningKind::MalformedContent});
    return;
  }
  scan.hyperlinks.push_back(PendingSheetHyperlink{std::move(id), std::move(location), *range});
}

// Walks the worksheet in document order, looking only at start and empty tags, by local name. At
// end of input the scan is returned; on a tokenizer error it is returned as gathered so far, after
// one warning.
WorksheetScan scan_worksheet(std::span<const std::byte> sheet_xml, std::string_view sheet_name,
                             uint32_t sheet_index, std::vector<Warning>& warnings) {
  WorksheetScan scan;
  xml::XmlTokenizer tokenizer(as_text(sheet_xml), {.trim_text = true});
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      return scan;
    if (event.kind == EventKind::Error) {
      // Cells after the error were never seen, so the value mode falls back to needing the
      // workbook.
      scan.value_mode.needs_workbook = true;
      warnings.push_back(Warning{"Failed to parse native sheet metadata for sheet " +
                                     quoted(sheet_name) + ": " + tokenizer.error(),
                                 sheet_index, WarningKind::MalformedContent});
      return scan;
    }
    if (event.kind != EventKind::Start && event.kind != EventKind::Empty)
      continue;
    const std::string_view local = local_name(event.name);
    if (local == "c") {
      note_cell_type(event, scan);
    } else if (local == "mergeCell") {
      read_merge(event, scan);
    } else if (local == "hyperlink") {
      read_hyperlink(event, sheet_name, sheet_index, scan, warnings);
    } else if (local == "tablePart") {
      // Each id attribute of a tablePart adds an id in document order; repeated ids stay and their
      // part is read once per occurrence.
      for (const xml::Attribute& attribute : event.attributes()) {
        if (!attribute.malformed() && local_name(attribute.qname) == "id")
          scan.table_ids.push_back(xml_utils::attr_value(attribute));
      }
    }
  }
}

// For each table id in the order met: find its target, resolve it against the sheet's path, read
// that part and parse its first table. A failing id adds a warning and is skipped while the others
// go on.
void read_tables(zip::ZipArchive& archive, std::string_view sheet_name, std::string_view sheet_path,
                 const WorksheetScan& scan, const RelationshipTargets& table_targets,
                 uint32_t sheet_index, SheetNativeMetadata& metadata,
                 std::vector<Warning>& warnings) {
  for (const std::string& id : scan.table_ids) {
    const auto target = table_targets.find(id);
    if (target == table_targets.end()) {
      warnings.push_back(Warning{
          "Table relationship '" + id + "' could not be resolved for sheet " + quoted(sheet_name),
          sheet_index, WarningKind::UnresolvedRelationship});
      continue;
    }
    // Targets may be relative to the sheet or absolute; the tests show ../tables/table1.xml and
    // /xl/tables/table2.xml both landing under xl/tables.
    const std::string path = resolve_relationship_target(sheet_path, target->second);
    // A missing table part warns as MissingPart through read_zip_entry_raw; other read failures
    // warn there too.
    const auto bytes = read_zip_entry_raw(archive, path, sheet_index, warnings);
    if (!bytes)
      continue;
    if (auto table = parse_table_xml(*bytes, sheet_name, sheet_index, warnings))
      metadata.tables.push_back(*table);
  }
}

// The final URL of a pending hyperlink, or none (with a warning) when it cannot have one.
std::optional<std::string> hyperlink_url(const PendingSheetHyperlink& link,
                                         const RelationshipTargets& link_targets,
                                         std::string_view sheet_name, uint32_t sheet_index,
                                         std::vector<Warning>& warnings) {
  // The location suffix is '#' plus the location, or empty. A found id gives its target plus the
  // suffix (target T with location x gives T#x); an absent or unfound id gives the suffix alone
  // when there is a location, and an unfound id with a location adds no warning; otherwise a
  // warning and none.
  const std::string location = link.location ? "#" + *link.location : std::string();
  if (!link.relationship_id) {
    if (link.location)
      return location;
    warnings.push_back(Warning{"Hyperlink metadata in sheet " + quoted(sheet_name) +
                                   " did not expose either r:id or location",
                               sheet_index, WarningKind::MalformedContent});
    return std::nullopt;
  }
  const auto target = link_targets.find(*link.relationship_id);
  if (target != link_targets.end())
    return target->second + location;
  if (link.location)
    return location;
  warnings.push_back(Warning{"Hyperlink relationship '" + *link.relationship_id +
                                 "' could not be resolved for sheet " + quoted(sheet_name),
                             sheet_index, WarningKind::UnresolvedRelationship});
  return std::nullopt;
}

// Links that get no URL are dropped; the rest keep their range corners.
void resolve_hyperlinks(const WorksheetScan& scan, const RelationshipTargets& link_targets,
                        std::string_view sheet_name, uint32_t sheet_index,
                        SheetNativeMetadata& metadata, std::vector<Warning>& warnings) {
  for (const PendingSheetHyperlink& link : scan.hyperlinks) {
    auto url = hyperlink_url(link, link_targets, sheet_name, sheet_index, warnings);
    if (url)
      metadata.hyperlinks.push_back(SheetHyperlink{std::move(*url), link.range.first_row,
                                                   link.range.first_col, link.range.last_row,
                                                   link.range.last_col});
  }
}

// Stable sorts: tables with equal corners keep the order they were read in; hyperlinks with equal
// corners are ordered by URL, and only fully equal links keep reading order.
void sort_lists(SheetNativeMetadata& metadata) {
  std::stable_sort(metadata.tables.begin(), metadata.tables.end(),
                   [](const SheetNativeTable& a, const SheetNativeTable& b) {
                     return std::tie(a.first_row, a.first_col, a.last_row, a.last_col) <
                            std::tie(b.first_row, b.first_col, b.last_row, b.last_col);
                   });
  std::stable_sort(metadata.hyperlinks.begin(), metadata.hyperlinks.end(),
                   [](const SheetHyperlink& a, const SheetHyperlink& b) {
                     return std::tie(a.first_row, a.first_col, a.last_row, a.last_col, a.url) <
                            std::tie(b.first_row, b.first_col, b.last_row, b.last_col, b.url);
                   });
}

}  // namespace

// The value mode is handed out before any relationship work, so callers get it on every return
// path, including after an XML error in the sheet. Merges are sorted straight after the scan
// because they need no relationships part.
SheetNativeMetadata parse_sheet_native_metadata(
    zip::ZipArchive& archive, std::string_view sheet_name, std::string_view sheet_path,
    std::span<const std::byte> sheet_xml, uint32_t sheet_index, std::vector<Warning>& warnings,
    SheetValueMode* value_mode) {
  WorksheetScan scan = scan_worksheet(sheet_xml, sheet_name, sheet_index, warnings);
  if (value_mode != nullptr)
    *value_mode = scan.value_mode;
  SheetNativeMetadata metadata;
  metadata.merges = std::move(scan.merges);
  std::stable_sort(metadata.merges.begin(), metadata.merges.end(),
                   [](const SheetMergedRange& a, const SheetMergedRange& b) {
                     return std::tie(a.row, a.col, a.rows, a.cols) <
                            std::tie(b.row, b.col, b.rows, b.cols);
                   });

  const std::string rels_path = relationships_path_for_part(sheet_path);
  // A missing relationships part is normal and adds no warning; other read failures still warn.
  const auto rels = read_zip_entry_optional(archive, rels_path, sheet_index, warnings);
  // The part is read once for the comments, tables and hyperlinks it names.
  const XmlResult<SheetRelationships> relationships =
      rels ? parse_sheet_relationships(*rels) : XmlResult<SheetRelationships>();
  // Comments are enriched whenever the part exists, even when it failed to parse;
  // enrich_sheet_comments receives the parse result with its error.
  if (rels)
    enrich_sheet_comments(archive, sheet_name, sheet_path, relationships, metadata, sheet_index,
                          warnings);
  // With no table ids and no links nothing is left to resolve; merges and comments are already in
  // place.
  if (scan.table_ids.empty() && scan.hyperlinks.empty())
    return metadata;

  // Without a relationships part, tables cannot be found, but links to a place in the workbook
  // ("#Sheet2!A1") need no relationship and are kept.
  if (!rels) {
    // With an empty target map only links carrying a location survive, links with only an r:id
    // warn as unresolved, and table ids are dropped without a warning.
    resolve_hyperlinks(scan, {}, sheet_name, sheet_index, metadata, warnings);
    sort_lists(metadata);
    return metadata;
  }
  // An ill-formed part yields one warning here, and then no table or hyperlink is kept, not even a
  // location-only link.
  if (const std::string* error = std::get_if<std::string>(&relationships)) {
    warnings.push_back(
        Warning{"Failed to parse worksheet relationships '" + rels_path + "': " + *error,
                sheet_index, WarningKind::MalformedContent});
    return metadata;
  }
  const SheetRelationships& targets = std::get<SheetRelationships>(relationships);
  read_tables(archive, sheet_name, sheet_path, scan, targets.tables, sheet_index, metadata,
              warnings);
  resolve_hyperlinks(scan, targets.hyperlinks, sheet_name, sheet_index, metadata, warnings);
  sort_lists(metadata);
  return metadata;
}

// Tokenizes until the first element whose local name is table, at any depth, and builds the result
// from its attributes alone.
std::optional<SheetNativeTable> parse_table_xml(std::span<const std::byte> table_xml,
                                                std::string_view sheet_name, uint32_t sheet_index,
                                                std::vector<Warning>& warnings) {
  xml::XmlTokenizer tokenizer(as_text(table_xml), {.trim_text = true});
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof) {
      warnings.push_back(Warning{"SpreadsheetML table metadata for sheet " + quoted(sheet_name) +
                                     " did not contain a table root element",
                                 sheet_index, WarningKind::MalformedContent});
      return std::nullopt;
    }
    if (event.kind == EventKind::Error) {
      warnings.push_back(Warning{"Failed to parse table metadata for sheet " + quoted(sheet_name) +
                                     ": " + tokenizer.error(),
                                 sheet_index, WarningKind::MalformedContent});
      return std::nullopt;
    }
    if ((event.kind != EventKind::Start && event.kind != EventKind::Empty) ||
        local_name(event.name) != "table")
      continue;
    std::optional<std::string> ref;
    // headerRowCount defaults to 1 and stays 1 when parse_decimal_u32 rejects the value; in the
    // tests "+2" gives 2 while "abc" and " 0" leave 1.
    uint32_t header_rows = 1;
    for (const xml::Attribute& attribute : event.attributes()) {
      if (attribute.malformed())
        continue;
      const std::string_view local = local_name(attribute.qname);
      if (local == "ref") {
        ref = xml_utils::attr_value(attribute);
      } else if (local == "headerRowCount") {
        if (const auto count = xml_utils::parse_decimal_u32(xml_utils::attr_value(attribute)))
          header_rows = *count;
      }
    }
    if (!ref) {
      warnings.push_back(Warning{
          "SpreadsheetML table in sheet " + quoted(sheet_name) + " is missing a ref attribute",
          sheet_index, WarningKind::MalformedContent});
      return std::nullopt;
    }
    const auto range = parse_cell_rect_ref(*ref);
    if (!range) {
      warnings.push_back(Warning{
          "SpreadsheetML table ref '" + *ref + "' in sheet " + quoted(sheet_name) + " is malformed",
          sheet_index, WarningKind::MalformedContent});
      return std::nullopt;
    }
    // Returns at the first table element, so anything after it in the part, including XML errors
    // or further table elements, is never read.
    return SheetNativeTable{range->first_row, range->first_col, range->last_row, range->last_col,
                            header_rows};
  }
}

}  // namespace kivo::formats::xlsx::sheets
