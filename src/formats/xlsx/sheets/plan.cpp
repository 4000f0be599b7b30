/*
 * Builds the sheet processing plan from raw XLSX bytes. It opens the archive, reads
 * xl/workbook.xml for the date system and sheet list, reads its relationships for worksheet
 * targets, loads the style profile, then plans each sheet in order. plan_entry produces each
 * sheet's entry: it resolves the worksheet part, reads it once and lets
 * parse_sheet_native_metadata decide whether the streaming reader can take it. A map from part
 * path to first sheet and count is shared by all entries, so a part named twice is read only for
 * its first sheet and reported afterwards by warn_parts_listed_again. Every failure adds a Warning
 * and returns the plan built so far.
 */
#include "formats/xlsx/sheets/plan.hpp"

#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "formats/xlsx/sheets/cells.hpp"
#include "formats/xlsx/sheets/native_metadata.hpp"
#include "formats/xlsx/sheets/package.hpp"
#include "formats/xml/tokenizer.hpp"
#include "formats/xml_utils.hpp"
#include "model/number_text.hpp"

namespace kivo::formats::xlsx::sheets {

namespace {

using model::Warning;
using model::WarningKind;
using xml::EventKind;
using xml_utils::local_name;

constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kWorkbookRelsPart = "xl/_rels/workbook.xml.rels";

// The date1904 flag of the first workbookPr element; false without one or on an XML error before it.
bool read_date1904(std::span<const std::byte> workbook_xml) {
  xml::XmlTokenizer tokenizer(as_text(workbook_xml), {.trim_text = true});
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof || event.kind == EventKind::Error)
      return false;
    if ((event.kind != EventKind::Start && event.kind != EventKind::Empty) ||
        local_name(event.name) != "workbookPr")
      continue;
    // The first workbookPr decides even without a date1904 attribute; the loop returns here, so a
    // later workbookPr is never looked at.
    const auto value = xml_utils::attr_by_local_name(event, "date1904");
    // Only these four spellings count as true; "yes" or "false" give false.
    return value && (*value == "true" || *value == "TRUE" || *value == "True" || *value == "1");
  }
}

// The local name of the part's root element; none when the part breaks off or fails before it.
std::optional<std::string> root_element(std::span<const std::byte> part_xml) {
  xml::XmlTokenizer tokenizer(as_text(part_xml), {.trim_text = true});
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof || event.kind == EventKind::Error)
      return std::nullopt;
    // The first element, Start or Empty, is the root; every other event kind before it is skipped.
    if (event.kind == EventKind::Start || event.kind == EventKind::Empty)
      return std::string(local_name(event.name));
  }
}

// The sheets naming one worksheet part: the first of them and how many.
struct PartListing {
  // The index of the first sheet that named the part; set only when the path is first entered into
  // the map.
  uint32_t first_sheet = 0;
  uint32_t sheets = 0;
};
using PartListings = std::unordered_map<std::string, PartListing>;

// Plans one sheet. The entry starts with no path and needs_workbook true. Only a resolved
// relationship to a part not seen before is read. Both early returns, an unresolved relationship
// and an unreadable part, leave needs_workbook true and the metadata empty.
SheetProcessingEntry plan_entry(zip::ZipArchive& archive, const SheetDescriptor& descriptor,
                                const RelationshipTargets& worksheets, uint32_t sheet_index,
                                PartListings& listings, std::vector<Warning>& warnings) {
  SheetProcessingEntry entry{descriptor.name, {}, std::nullopt, true, false};
  const auto target = worksheets.find(descriptor.relationship_id);
  // `worksheets` holds only worksheet-typed relationships, so a sheet aimed at a chartsheet also
  // ends up here as unresolved.
  if (target == worksheets.end()) {
    warnings.push_back(Warning{"Worksheet relationship '" + descriptor.relationship_id +
                                   "' for sheet '" + descriptor.name + "' could not be resolved",
                               sheet_index, WarningKind::UnresolvedRelationship});
    return entry;
  }
  // Targets are relative to the workbook part, so "worksheets/sheet1.xml" becomes
  // "xl/worksheets/sheet1.xml".
  entry.worksheet_path = resolve_relationship_target(kWorkbookPart, target->second);
  PartListing& listing =
      listings.try_emplace(*entry.worksheet_path, PartListing{sheet_index, 0}).first->second;
  listing.sheets = model::saturating_add<uint32_t>(listing.sheets, 1);
  if (listing.sheets > 1) {
    entry.same_part_as = listing.first_sheet;
    // The repeat is not read again and is marked as not needing the workbook, so the sheet loop of
    // build_sheet_processing_plan counts it as an earlier streaming sheet.
    entry.needs_workbook = false;
    return entry;
  }
  auto bytes = read_zip_entry_raw(archive, *entry.worksheet_path, sheet_index, warnings);
  // read_zip_entry_raw has already warned for this page.
  if (!bytes)
    return entry;
  // A relationship aimed at another part (the workbook part itself, say) gives a sheet without
  // cells; say so rather than show an empty page as if the sheet were empty.
  if (const auto root = root_element(*bytes); root && *root != "worksheet") {
    warnings.push_back(Warning{"Worksheet relationship '" + descriptor.relationship_id +
                                   "' for sheet '" + descriptor.name + "' points at " +
                                   *entry.worksheet_path + ", whose root element is <" + *root +
                                   ">, not a worksheet; the sheet reads empty",
                               sheet_index, WarningKind::UnresolvedRelationship});
  }
  // Metadata parsing also fills `mode`, which tells whether the streaming reader can take the
  // sheet and whether it needs shared strings.
  SheetValueMode mode;
  entry.metadata = parse_sheet_native_metadata(archive, entry.name, *entry.worksheet_path, *bytes,
                                               sheet_index, warnings, &mode);
  entry.needs_workbook = mode.needs_workbook;
  entry.needs_shared_strings = mode.needs_shared_strings;
  // Bytes are kept only for a sheet that streams; the caller may still release them.
  if (!entry.needs_workbook)
    entry.worksheet_bytes = std::move(bytes);
  return entry;
}

// One warning per worksheet part that several sheets name, at the first of them, in sheet order.
void warn_parts_listed_again(const std::vector<SheetProcessingEntry>& entries,
                             const PartListings& listings, std::vector<Warning>& warnings) {
  // A part is reported once, at its first sheet: repeats, unresolved sheets and any sheet other
  // than the recorded first are skipped.
  for (size_t idx = 0; idx < entries.size(); ++idx) {
    const SheetProcessingEntry& entry = entries[idx];
    if (entry.same_part_as || !entry.worksheet_path)
      continue;
    const auto found = listings.find(*entry.worksheet_path);
    if (found == listings.end() || found->second.sheets < 2 || found->second.first_sheet != idx)
      continue;
    // For three sheets naming one part, the message reads "named by 3 sheets" and "the other 2
    // sheets".
    const std::string others = std::to_string(found->second.sheets - 1);
    warnings.push_back(Warning{"Worksheet part " + *entry.worksheet_path + " is named by " +
                                   std::to_string(found->second.sheets) +
                                   " sheets; its cells are read once, for sheet '" + entry.name +
                                   "', and the other " + others + " sheets show only their names",
                               static_cast<uint32_t>(idx), WarningKind::UnexpectedStructure});
  }
}

}  // namespace

SheetProcessingPlan build_sheet_processing_plan(std::span<const std::byte> bytes,
                                                std::vector<Warning>& warnings) {
  SheetProcessingPlan plan;
  zip::ZipResult<zip::ZipArchive> opened = zip::ZipArchive::open(bytes);
  // If the bytes do not open as a ZIP, the plan stays empty and the one warning has no page.
  if (!opened.ok()) {
    warnings.push_back(Warning{
        "Failed to reopen XLSX ZIP for sheet metadata parsing: " + opened.error().description,
        std::nullopt, WarningKind::PartialExtraction});
    return plan;
  }
  zip::ZipArchive& archive = opened.value();
  const auto workbook = read_zip_entry_raw(archive, kWorkbookPart, std::nullopt, warnings);
  // read_zip_entry_raw has warned; no sheet, date system or style is known yet.
  if (!workbook)
    return plan;
  // The date system is set before the relationships are read, so it stays in the plan even when
  // the rels part is missing.
  plan.date1904 = read_date1904(*workbook);
  const auto rels = read_zip_entry_raw(archive, kWorkbookRelsPart, std::nullopt, warnings);
  if (!rels)
    return plan;
  // Styles load before either XML part is parsed, so a plan returned on a parse error below still
  // carries them.
  plan.styles = workbook_support::load_style_profile(archive, warnings);

  // read_date1904 stops at the first workbookPr, so an XML error after it shows up only here.
  auto descriptors = parse_workbook_sheet_descriptors(*workbook);
  if (const std::string* error = std::get_if<std::string>(&descriptors)) {
    warnings.push_back(Warning{"Failed to parse xl/workbook.xml: " + *error, std::nullopt,
                               WarningKind::MalformedContent});
    return plan;
  }
  // Only worksheet-typed relationships enter this map, which is what leaves chartsheet entries
  // unresolved in plan_entry.
  auto worksheets = parse_relationship_targets(*rels, "worksheet");
  if (const std::string* error = std::get_if<std::string>(&worksheets)) {
    warnings.push_back(Warning{"Failed to parse xl/_rels/workbook.xml.rels: " + *error,
                               std::nullopt, WarningKind::MalformedContent});
    return plan;
  }
  std::vector<SheetDescriptor>& sheet_list = std::get<std::vector<SheetDescriptor>>(descriptors);
  if (sheet_list.empty()) {
    // The fallback enters an id for each part it finds into the same map that plan_entry looks up.
    // A package with no worksheet parts gives an empty plan and no warning.
    sheet_list = unlisted_worksheets(archive, std::get<RelationshipTargets>(worksheets));
    if (!sheet_list.empty())
      warnings.push_back(Warning{"xl/workbook.xml lists no sheets; read the " +
                                     std::to_string(sheet_list.size()) +
                                     " worksheet parts the package holds instead",
                                 std::nullopt, WarningKind::MalformedContent});
  }
  plan.entries.reserve(sheet_list.size());
  PartListings listings;
  // Becomes true once any earlier entry has needs_workbook false, repeats of a part included.
  bool earlier_streams = false;
  for (const SheetDescriptor& descriptor : sheet_list) {
    // A decompressed worksheet can be large: the previous sheet's bytes are let go before the
    // next part is read, so that at most one is held at a time.
    if (!plan.entries.empty()) {
      SheetProcessingEntry& previous = plan.entries.back();
      earlier_streams = earlier_streams || !previous.needs_workbook;
      previous.worksheet_bytes.reset();
    }
    // A sheet's index in entries is also its page in warnings.
    const auto sheet_index = static_cast<uint32_t>(plan.entries.size());
    plan.entries.push_back(plan_entry(
        archive, descriptor, std::get<RelationshipTargets>(worksheets), sheet_index, listings,
        warnings));
  }
  // Runs after the loop because the counts are final only once every sheet is planned.
  warn_parts_listed_again(plan.entries, listings, warnings);
  // The last sheet's bytes stay only when the loop reads no other worksheet part before it.
  if (earlier_streams && !plan.entries.empty())
    plan.entries.back().worksheet_bytes.reset();
  return plan;
}

}  // namespace kivo::formats::xlsx::sheets
