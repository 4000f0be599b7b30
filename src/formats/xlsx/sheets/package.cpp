/*
 * Reads package parts from the ZIP archive and parses relationship parts and the workbook's sheet
 * list. One read helper decides whether a missing part warns; one tokenizer loop over Relationship
 * elements feeds several collectors: a map where a repeated Id takes its last Target, an ordered
 * list where it keeps its first place, and a sheet bundle sorting tables, hyperlinks, comments and
 * threaded comments by Type ending. unlisted_worksheets makes sheet entries for worksheet parts
 * found by path in the archive and adds their targets to the caller's map.
 */
#include "formats/xlsx/sheets/package.hpp"

#include <algorithm>
#include <charconv>

#include "formats/xlsx/xstring.hpp"
#include "formats/xml/tokenizer.hpp"
#include "formats/xml_utils.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::xlsx::sheets {

namespace {

using model::Warning;
using model::WarningKind;
using xml::EventKind;
using xml_utils::local_name;

std::optional<std::vector<std::byte>> read_entry(zip::ZipArchive& archive, std::string_view path,
                                                 std::optional<uint32_t> page,
                                                 std::vector<Warning>& warnings,
                                                 bool warn_when_missing) {
  zip::ZipResult<std::vector<std::byte>> read = archive.read(path);
  if (read.ok())
    return std::move(read).value();
  // A missing part warns only when asked, as MissingPart; any other read failure always warns as
  // PartialExtraction; both return none.
  if (read.error().is_missing()) {
    if (warn_when_missing)
      warnings.push_back(Warning{"Worksheet XML part missing: " + std::string(path), page,
                                 WarningKind::MissingPart});
    return std::nullopt;
  }
  warnings.push_back(
      Warning{"Failed to read ZIP part '" + std::string(path) + "': " + read.error().description,
              page, WarningKind::PartialExtraction});
  return std::nullopt;
}

// Calls on_relationship(type, id, target) for each relationship with both Id and Target whose
// Type (none when absent) `wanted` accepts, in document order. Id and Target are unescaped only
// for the relationships wanted.
template <typename Wanted, typename OnRelationship>
std::optional<std::string> scan_relationships(std::span<const std::byte> xml, Wanted&& wanted,
                                              OnRelationship&& on_relationship) {
  // Returns none at end of input and the tokenizer's message on an error; relationships before the
  // error were already passed on, and the callers here discard them and return only the error.
  xml::XmlTokenizer tokenizer(as_text(xml), {.trim_text = true});
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      return std::nullopt;
    if (event.kind == EventKind::Error)
      return tokenizer.error();
    if ((event.kind != EventKind::Start && event.kind != EventKind::Empty) ||
        local_name(event.name) != "Relationship")
      continue;
    std::optional<std::string> type;
    // Attributes are matched by local name, so any namespace prefix is taken; a repeated attribute
    // keeps its last value.
    std::optional<xml::Attribute> id, target;
    for (const xml::Attribute& attribute : event.attributes()) {
      if (attribute.malformed())
        continue;
      const std::string_view local = local_name(attribute.qname);
      if (local == "Type")
        type = xml_utils::attr_value(attribute);
      else if (local == "Id")
        id = attribute;
      else if (local == "Target")
        target = attribute;
    }
    // A Relationship lacking Id or Target is skipped before the filter, whatever its Type.
    if (!id || !target || !wanted(type))
      continue;
    on_relationship(type, xml_utils::attr_value(*id), xml_utils::attr_value(*target));
  }
}

// Accepts a Type ending with `suffix`, or any (even none) without a suffix.
auto type_ending(std::optional<std::string_view> suffix) {
  // The suffix is a string_view copied into the lambda, so the text it views must outlive the
  // lambda.
  return [suffix](const std::optional<std::string>& type) {
    return !suffix || (type && type->ends_with(*suffix));
  };
}

// Adds a relationship to a list in document order: an Id keeps its first place and takes the
// last Target given for it (`position_of` maps the list's Ids to their places).
void add_in_order(std::vector<std::pair<std::string, std::string>>& list,
                  std::unordered_map<std::string, size_t>& position_of, std::string id,
                  std::string target) {
  // try_emplace stores list.size() only for a new Id. Example: rId1 to a, rId2 to b, then rId1 to
  // c gives [(rId1, c), (rId2, b)].
  auto [it, inserted] = position_of.try_emplace(id, list.size());
  if (inserted)
    list.emplace_back(std::move(id), std::move(target));
  else
    list[it->second].second = std::move(target);
}

}  // namespace

std::optional<std::vector<std::byte>> read_zip_entry_raw(zip::ZipArchive& archive,
                                                         std::string_view path,
                                                         std::optional<uint32_t> page,
                                                         std::vector<Warning>& warnings) {
  // Warns when the part is missing.
  return read_entry(archive, path, page, warnings, true);
}

std::optional<std::vector<std::byte>> read_zip_entry_optional(zip::ZipArchive& archive,
                                                              std::string_view path,
                                                              std::optional<uint32_t> page,
                                                              std::vector<Warning>& warnings) {
  // For parts that may be absent: a missing part adds no warning.
  return read_entry(archive, path, page, warnings, false);
}

XmlResult<RelationshipTargets> parse_relationship_targets(
    std::span<const std::byte> xml, std::optional<std::string_view> type_suffix) {
  RelationshipTargets targets;
  std::optional<std::string> error = scan_relationships(
      xml, type_ending(type_suffix),
      [&](const std::optional<std::string>&, std::string id, std::string target) {
        // insert_or_assign lets a repeated Id take its last Target.
        targets.insert_or_assign(std::move(id), std::move(target));
      });
  if (error)
    return std::move(*error);
  return targets;
}

XmlResult<std::vector<std::pair<std::string, std::string>>> parse_relationship_list(
    std::span<const std::byte> xml, std::optional<std::string_view> type_suffix) {
  std::vector<std::pair<std::string, std::string>> list;
  std::unordered_map<std::string, size_t> position_of;
  std::optional<std::string> error = scan_relationships(
      xml, type_ending(type_suffix),
      [&](const std::optional<std::string>&, std::string id, std::string target) {
        add_in_order(list, position_of, std::move(id), std::move(target));
      });
  if (error)
    return std::move(*error);
  return list;
}

XmlResult<SheetRelationships> parse_sheet_relationships(std::span<const std::byte> xml) {
  // Types are matched by ending only, so whatever precedes the suffix is not checked.
  constexpr std::string_view kTable = "table", kHyperlink = "hyperlink", kComments = "comments",
                             kThreaded = "threadedComment";
  const auto ends = [](const std::optional<std::string>& type, std::string_view suffix) {
    return type && type->ends_with(suffix);
  };
  SheetRelationships found;
  // One position map per ordered list, so comments and threaded comments each keep their Ids in
  // first-seen order.
  std::unordered_map<std::string, size_t> comment_at, thread_at;
  std::optional<std::string> error = scan_relationships(
      xml,
      [&](const std::optional<std::string>& type) {
        // Relationships of other kinds never reach the callback and are never unescaped.
        return ends(type, kTable) || ends(type, kHyperlink) || ends(type, kComments) ||
               ends(type, kThreaded);
      },
      [&](const std::optional<std::string>& type, std::string id, std::string target) {
        // The four end in different letters: a Type ends with one of them at most.
        if (ends(type, kTable))
          found.tables.insert_or_assign(std::move(id), std::move(target));
        else if (ends(type, kHyperlink))
          found.hyperlinks.insert_or_assign(std::move(id), std::move(target));
        else if (ends(type, kComments))
          add_in_order(found.comments, comment_at, std::move(id), std::move(target));
        else
          add_in_order(found.threaded, thread_at, std::move(id), std::move(target));
      });
  if (error)
    return std::move(*error);
  return found;
}

XmlResult<std::vector<SheetDescriptor>> parse_workbook_sheet_descriptors(
    std::span<const std::byte> xml) {
  // Collects sheet elements, matched by local name at any depth, in document order.
  std::vector<SheetDescriptor> sheets;
  xml::XmlTokenizer tokenizer(as_text(xml), {.trim_text = true});
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      return sheets;
    // On an error the sheets already found are discarded and only the message is returned.
    if (event.kind == EventKind::Error)
      return tokenizer.error();
    if ((event.kind != EventKind::Start && event.kind != EventKind::Empty) ||
        local_name(event.name) != "sheet")
      continue;
    std::optional<std::string> name, id;
    for (const xml::Attribute& attribute : event.attributes()) {
      if (attribute.malformed())
        continue;
      const std::string_view local = local_name(attribute.qname);
      // Only the name goes through decode_xstring_escapes; the id is kept as read.
      if (local == "name")
        name = decode_xstring_escapes(xml_utils::attr_value(attribute));
      else if (local == "id")
        id = xml_utils::attr_value(attribute);
    }
    // A sheet element lacking name or id is skipped without a warning.
    if (name && id)
      sheets.push_back(SheetDescriptor{std::move(*name), std::move(*id)});
  }
}

std::vector<SheetDescriptor> unlisted_worksheets(const zip::ZipArchive& archive,
                                                 RelationshipTargets& targets) {
  constexpr std::string_view kFolder = "xl/worksheets/";
  struct Found {
    uint64_t number;  // the first run of digits in the name; 0 without one
    std::string name;
  };
  std::vector<Found> found;
  // Entries are visited by index; one whose name cannot be read is skipped.
  for (uint64_t index = 0; index < archive.entry_count(); ++index) {
    const std::optional<std::string> path = archive.entry_name(index);
    if (!path || !path->starts_with(kFolder) || !path->ends_with(".xml"))
      continue;
    // Strips the folder and ".xml"; the prefix ends in '/' and the suffix starts with '.', so they
    // cannot overlap and the length cannot underflow.
    const std::string name = path->substr(kFolder.size(), path->size() - kFolder.size() - 4);
    // Empty names and nested paths such as xl/worksheets/sub/a.xml are skipped; relationship files
    // end in .rels and never reach here.
    if (name.empty() || name.find('/') != std::string::npos)
      continue;
    Found entry{0, name};
    const auto digit =
        std::find_if(name.begin(), name.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    // Reads the first digit run, e.g. sheet12a3 gives 12. With no digit the range is empty and
    // from_chars fails; on overflow it leaves the value unchanged; either way number stays 0.
    std::from_chars(name.data() + (digit - name.begin()), name.data() + name.size(), entry.number);
    found.push_back(std::move(entry));
  }
  // Numeric order first puts sheet2 before sheet10, which a name-only sort would reverse; names
  // without digits lead with number 0.
  std::sort(found.begin(), found.end(), [](const Found& left, const Found& right) {
    return left.number != right.number ? left.number < right.number : left.name < right.name;
  });
  // Equal names have equal numbers and sit side by side after the sort, so unique drops entries
  // with a repeated name.
  found.erase(
      std::unique(found.begin(), found.end(),
                  [](const Found& left, const Found& right) { return left.name == right.name; }),
      found.end());
  std::vector<SheetDescriptor> sheets;
  for (const Found& entry : found) {
    std::string id = model::str_cat("unlisted:", entry.name);
    // The id maps to an absolute target with a leading '/', replacing any value already stored
    // under that id.
    targets[id] = model::str_cat("/", kFolder, entry.name, ".xml");
    sheets.push_back(SheetDescriptor{entry.name, std::move(id)});
  }
  return sheets;
}

}  // namespace kivo::formats::xlsx::sheets
