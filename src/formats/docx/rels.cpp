/*
 * Reads package facts from a DOCX archive: raw part bytes, relationship parts, the formats of
 * image payloads, the page count of docProps/app.xml and page-break counts of the main part. Each
 * reader walks the XML with the streaming tokenizer and matches element and attribute local names,
 * so any namespace prefix is accepted. On damage a reader returns what it has, with a warning or
 * an error. read_zip_entry is the shared entry reader. collect_media takes the map parse_rels
 * produced and sorts ids before warning, so messages follow id order rather than hash-map order.
 */
#include "formats/docx/rels.hpp"

#include <algorithm>
#include <limits>

#include "formats/xml/tokenizer.hpp"
#include "formats/xml_utils.hpp"

namespace kivo::formats::docx::rels {

namespace {

using model::Warning;
using model::WarningKind;
using xml::EventKind;
using xml_utils::local_name;

constexpr std::string_view kAppPart = "docProps/app.xml";
// Enough of a picture's first bytes to tell its format.
constexpr std::size_t kFormatPrefixBytes = 16;

// Passing both ranges to std::equal also compares lengths; only A-Z are folded, so other bytes
// must match exactly.
bool equals_ignoring_ascii_case(std::string_view left, std::string_view right) {
  return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

// Returns an empty view when the text is all space; the result points into `text` and must not
// outlive it.
std::string_view trim_ascii_space(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

uint32_t saturating_increment(uint32_t value) {
  return value == std::numeric_limits<uint32_t>::max() ? value : value + 1;
}

// Views the bytes as characters without copying, valid only while `bytes` is.
std::string_view as_text(std::span<const std::byte> bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// Two error kinds let callers tell an absent part from a read that failed, such as an entry over
// the decompression limit.
Result<std::vector<std::byte>> read_zip_entry(zip::ZipArchive& archive, std::string_view name) {
  zip::ZipResult<std::vector<std::byte>> read = archive.read(name);
  if (read.ok())
    return std::move(read).value();
  if (read.error().is_missing())
    return DazError::missing_part(std::string(name));
  return DazError::io(read.error().description);
}

types::RelationshipMap parse_rels(zip::ZipArchive& archive, std::string_view rels_path,
                                  std::vector<Warning>& warnings, bool warn_when_missing,
                                  types::DocxPackageIssueCounts& counts) {
  types::RelationshipMap relationships;
  Result<std::vector<std::byte>> part = read_zip_entry(archive, rels_path);
  // Any read failure lands here and, when warned, is reported as a missing part.
  if (!part) {
    if (warn_when_missing) {
      warnings.push_back(Warning{"Relationship part missing: " + std::string(rels_path),
                                 std::nullopt, WarningKind::MissingPart});
    }
    return relationships;
  }

  xml::XmlTokenizer tokenizer(std::span<const std::byte>(part.value()));
  for (;;) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      break;
    // Breaks rather than returns so the relationships read before the error are kept.
    if (event.kind == EventKind::Error) {
      counts.malformed_relationship_parts =
          saturating_increment(counts.malformed_relationship_parts);
      warnings.push_back(
          Warning{"XML parse error in " + std::string(rels_path) + ": " + tokenizer.error(),
                  std::nullopt, WarningKind::MalformedContent});
      break;
    }
    // End tags are skipped, so a Relationship written with start and end tags counts once, like
    // the self-closing form.
    if ((event.kind != EventKind::Start && event.kind != EventKind::Empty) ||
        local_name(event.name) != "Relationship") {
      continue;
    }
    std::string id;
    std::optional<std::string> type;
    std::string target;
    std::optional<std::string> target_mode;
    // Attributes match by local name, so pkg:Id or x:Target are taken; when two match, the later
    // assignment wins. Malformed attributes are skipped.
    for (const xml::Attribute& attribute : event.attributes()) {
      if (attribute.malformed())
        continue;
      const std::string_view name = local_name(attribute.qname);
      if (name == "Id") {
        id = xml_utils::attr_value(attribute);
      } else if (name == "Type") {
        type = xml_utils::attr_value(attribute);
      } else if (name == "Target") {
        target = xml_utils::attr_value(attribute);
      } else if (name == "TargetMode") {
        target_mode = xml_utils::attr_value(attribute);
      }
    }
    // A Relationship with an absent or empty Id is dropped.
    if (id.empty())
      continue;
    // A missing Type becomes an empty URI for from_uri; TargetMode marks the target external only
    // when it equals "external" in any ASCII case.
    types::Relationship relationship{
        types::RelType::from_uri(type.value_or(std::string())), std::move(target),
        target_mode && equals_ignoring_ascii_case(*target_mode, "external")};
    // A repeated Id replaces the earlier relationship.
    relationships.insert_or_assign(std::move(id), std::move(relationship));
  }
  return relationships;
}

types::MediaMap collect_media(zip::ZipArchive& archive, std::string_view source_part,
                              const types::RelationshipMap& relationships,
                              std::vector<Warning>& warnings,
                              types::DocxPackageIssueCounts& counts) {
  // Ids in sorted order, so warnings do not depend on hash-map order.
  std::vector<const types::RelationshipMap::value_type*> images;
  for (const auto& entry : relationships) {
    // External images and every non-image relationship are skipped; only internal image entries
    // are looked up.
    if (entry.second.rel_type.kind == types::RelType::Kind::Image && !entry.second.external)
      images.push_back(&entry);
  }
  std::sort(images.begin(), images.end(),
            [](const auto* left, const auto* right) { return left->first < right->first; });

  types::MediaMap media;
  for (const auto* entry : images) {
    // The target is resolved against the source part: from word/document.xml, media/a.png becomes
    // word/media/a.png and ../media/a.png becomes media/a.png.
    std::string path = resolve_relationship_target(source_part, entry->second.target);
    // The first bytes tell the format; the rest waits until every story is read (the text never
    // holds the pictures).
    zip::ZipResult<std::vector<std::byte>> head = archive.read_prefix(path, kFormatPrefixBytes);
    // The format is guessed from at most kFormatPrefixBytes bytes, so a huge payload costs only
    // its first bytes here.
    if (head.ok()) {
      const model::ImageFormat format = xml_utils::guess_image_format(head.value());
      media.emplace(entry->first, types::MediaPayload{std::move(path), format});
      continue;
    }
    // Any failed prefix read counts and warns as missing media, and no payload is recorded for
    // that id.
    counts.missing_media_payloads = saturating_increment(counts.missing_media_payloads);
    warnings.push_back(Warning{"Media not found in ZIP: " + path + " (rel " + entry->first + ")",
                               std::nullopt, WarningKind::MissingMedia});
  }
  return media;
}

AppPageCount read_app_page_count(zip::ZipArchive& archive) {
  Result<std::vector<std::byte>> part = read_zip_entry(archive, kAppPart);
  if (!part)
    return {};
  xml::XmlTokenizer tokenizer(std::span<const std::byte>(part.value()));
  // True only between a Pages start tag and the next start or end tag; any other start tag clears
  // it, so text inside a child of Pages is not read.
  bool inside_pages = false;
  for (;;) {
    const xml::Event& event = tokenizer.next();
    switch (event.kind) {
      case EventKind::Start: inside_pages = local_name(event.name) == "Pages"; break;
      case EventKind::End:
        if (local_name(event.name) == "Pages")
          inside_pages = false;
        break;
      // The first text inside Pages decides: a value that does not parse or is 0 gives no count,
      // so <Pages>x</Pages><Pages>5</Pages> gives none.
      case EventKind::Text:
        if (inside_pages) {
          const std::string text = xml_utils::utf8_lossy(event.text);
          std::optional<uint32_t> pages = xml_utils::parse_decimal_u32(trim_ascii_space(text));
          if (pages && *pages > 0)
            return AppPageCount{pages, std::nullopt};
          return {};
        }
        break;
      // Reaching the end without a count, with elements still open, is not an error.
      case EventKind::Eof: return {};
      case EventKind::Error:
        // Only a tokenizer error sets `error`, prefixed with the part name.
        return AppPageCount{std::nullopt, "Failed to parse docProps/app.xml: " + tokenizer.error()};
      default: break;
    }
  }
}

// Each break or marker separates two pages, so n of them mean n + 1 pages; a kind with none leaves
// its count empty.
Result<types::DocumentPageCounts> parse_document_page_counts(std::span<const std::byte> main_part) {
  uint32_t explicit_breaks = 0;
  uint32_t rendered_markers = 0;
  xml::XmlTokenizer tokenizer(as_text(main_part));
  for (;;) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      break;
    if (event.kind == EventKind::Error)
      return DazError::xml(tokenizer.error());
    if (event.kind != EventKind::Start && event.kind != EventKind::Empty)
      continue;
    const std::string_view name = local_name(event.name);
    // Counted on start or self-closing tags only, so a marker written with start and end tags
    // counts once.
    if (name == "lastRenderedPageBreak") {
      rendered_markers = saturating_increment(rendered_markers);
    } else if (name == "br") {
      // A br counts only when an attribute with local name type equals "page", so column breaks
      // and plain br do not; the break after the first match keeps one br to one count.
      for (const xml::Attribute& attribute : event.attributes()) {
        if (!attribute.malformed() && local_name(attribute.qname) == "type" &&
            xml_utils::attr_value(attribute) == "page") {
          explicit_breaks = saturating_increment(explicit_breaks);
          break;
        }
      }
    }
  }
  types::DocumentPageCounts counts;
  // Example: three page breaks give explicit_break_pages = 4; saturating_increment keeps the +1
  // from wrapping at the uint32_t maximum.
  if (rendered_markers > 0)
    counts.rendered_marker_pages = saturating_increment(rendered_markers);
  if (explicit_breaks > 0)
    counts.explicit_break_pages = saturating_increment(explicit_breaks);
  return counts;
}

}  // namespace kivo::formats::docx::rels
