/*
 * Reads word/styles.xml from the archive into a map of styles keyed by style id, then applies each
 * style's basedOn chain. read_written_styles makes one pass over tokenizer events. It tracks the
 * open w:style and whether it is inside pPr or rPr, and hands each self-closing tag to
 * apply_property. parse_styles then resolves every id in sorted order through
 * resolve_style_internal. That function recurses up the chain and lays a style's own values over
 * its ancestors'. Warnings and the shared issue counters are appended along the way, so their
 * order follows the sorted ids.
 */
#include "formats/docx/styles.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "formats/docx/rels.hpp"
#include "formats/xml/tokenizer.hpp"
#include "formats/xml_utils.hpp"

namespace kivo::formats::docx::styles {

namespace {

using model::Warning;
using model::WarningKind;
using types::ResolvedStyle;
using xml::EventKind;
using xml_utils::local_name;

constexpr std::string_view kStylesPart = "word/styles.xml";

// Counters stop at the largest uint32_t instead of wrapping to zero: 4294967295 stays 4294967295,
// and any smaller value gains one.
uint32_t saturating_increment(uint32_t value) {
  return value == std::numeric_limits<uint32_t>::max() ? value : value + 1;
}

// Value of the first well-formed attribute whose local name is ascii, hAnsi or cs.
std::optional<std::string> font_attr(const xml::Event& tag) {
  // Attributes are checked in written order, so with hAnsi written before ascii the hAnsi value
  // wins; other slots such as eastAsia are never read.
  for (const xml::Attribute& attribute : tag.attributes()) {
    if (attribute.malformed())
      continue;
    const std::string_view name = local_name(attribute.qname);
    if (name == "ascii" || name == "hAnsi" || name == "cs")
      return xml_utils::attr_value(attribute);
  }
  return std::nullopt;
}

// Applies one empty-element property tag to the style being read.
void apply_property(const xml::Event& tag, bool inside_ppr, bool inside_rpr, ResolvedStyle& style) {
  // name and basedOn are taken wherever they sit in the style; run properties need inside_rpr and
  // paragraph ones need inside_ppr. A value that fails to parse leaves any earlier value in place,
  // and an ilvl or outlineLvl above 255 fails the u8 parse.
  const std::string_view name = local_name(tag.name);
  if (name == "name") {
    if (auto value = xml_utils::attr_by_local_name(tag, "val"))
      style.name = std::move(*value);
  } else if (name == "basedOn") {
    if (auto value = xml_utils::attr_by_local_name(tag, "val"))
      style.based_on = std::move(*value);
  } else if (inside_rpr && name == "color") {
    if (auto value = xml_utils::attr_by_local_name(tag, "val"))
      style.color = std::move(*value);
  } else if (inside_rpr && name == "rFonts") {
    if (auto value = font_attr(tag))
      style.font = std::move(*value);
  } else if (inside_rpr && name == "sz") {
    if (auto value = xml_utils::attr_by_local_name(tag, "val")) {
      if (auto size = xml_utils::parse_decimal_u32(*value))
        style.sz = size;
    }
  } else if (inside_rpr && name == "b") {
    // bool_attr gets true as its fallback, so a bare <w:b/> turns bold on, while an explicit value
    // of 0 turns it off.
    style.bold = xml_utils::bool_attr(tag, true);
  } else if (inside_rpr && name == "i") {
    style.italic = xml_utils::bool_attr(tag, true);
  } else if (inside_ppr && name == "numId") {
    if (auto value = xml_utils::attr_by_local_name(tag, "val"))
      style.num_id = std::move(*value);
  } else if (inside_ppr && name == "ilvl") {
    if (auto value = xml_utils::attr_by_local_name(tag, "val")) {
      if (auto level = xml_utils::parse_decimal_u8(*value))
        style.num_level = level;
    }
  } else if (inside_ppr && name == "outlineLvl") {
    if (auto value = xml_utils::attr_by_local_name(tag, "val")) {
      if (auto level = xml_utils::parse_decimal_u8(*value))
        style.outline_lvl = level;
    }
  }
}

// The styles as written, in document order of completion; stops at the first XML error.
types::StyleMap read_written_styles(std::span<const std::byte> part, std::vector<Warning>& warnings,
                                    types::DocxPackageIssueCounts& counts) {
  types::StyleMap written;
  std::optional<ResolvedStyle> current;
  // These flags are set only while a style is open, but any pPr or rPr end tag clears them. Tags
  // nested deeper inside pPr, such as the numPr children, still count as inside it.
  bool inside_ppr = false;
  bool inside_rpr = false;
  xml::XmlTokenizer tokenizer(part);
  for (;;) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      break;
    if (event.kind == EventKind::Error) {
      // On the first tokenizer error the pass stops: styles already closed are kept, and the one
      // still open is dropped.
      counts.malformed_auxiliary_xml = saturating_increment(counts.malformed_auxiliary_xml);
      warnings.push_back(Warning{"XML parse error in styles.xml: " + tokenizer.error(),
                                 std::nullopt, WarningKind::MalformedContent});
      break;
    }
    if (event.kind == EventKind::Start) {
      const std::string_view name = local_name(event.name);
      if (name == "style") {
        current = ResolvedStyle{};
        // A style without styleId gets an empty id here and is discarded when it closes.
        current->style_id = xml_utils::attr_by_local_name(event, "styleId").value_or(std::string());
      } else if (name == "pPr" && current) {
        inside_ppr = true;
      } else if (name == "rPr" && current) {
        inside_rpr = true;
      }
    } else if (event.kind == EventKind::Empty) {
      // Only self-closing tags carry properties; a property written with separate start and end
      // tags is never read.
      if (current)
        apply_property(event, inside_ppr, inside_rpr, *current);
    } else if (event.kind == EventKind::End) {
      const std::string_view name = local_name(event.name);
      if (name == "pPr") {
        inside_ppr = false;
      } else if (name == "rPr") {
        inside_rpr = false;
      } else if (name == "style" && current) {
        // Styles with an empty id are dropped, and a later style with the same id replaces the
        // earlier one.
        if (!current->style_id.empty()) {
          // The id is copied first so that the key does not depend on the style that is moved into
          // the map.
          std::string id = current->style_id;
          written.insert_or_assign(std::move(id), std::move(*current));
        }
        current.reset();
      }
    }
  }
  return written;
}

}  // namespace

ResolvedStyle resolve_style_internal(std::string_view style_id, const types::StyleMap& written,
                                     size_t depth, std::vector<Warning>& warnings,
                                     types::DocxPackageIssueCounts& counts) {
  // Depth 0 is the requested style, so a chain may merge ten ancestors and the eleventh level
  // returns the empty style. A cycle such as Self based on Self recurses until then, and every
  // level still keeps its own values.
  if (depth > kMaxStyleDepth) {
    counts.style_depth_exceeded = saturating_increment(counts.style_depth_exceeded);
    warnings.push_back(Warning{"Style inheritance depth exceeded (10) resolving '" +
                                   std::string(style_id) +
                                   "' \xE2\x80\x94 possible circular reference",
                               std::nullopt, WarningKind::UnresolvedStyle});
    return ResolvedStyle{};
  }
  const auto found = written.find(std::string(style_id));
  if (found == written.end()) {
    counts.unresolved_style_references = saturating_increment(counts.unresolved_style_references);
    warnings.push_back(
        Warning{"Style '" + std::string(style_id) + "' referenced but not defined in styles.xml",
                std::nullopt, WarningKind::UnresolvedStyle});
    return ResolvedStyle{};
  }
  const ResolvedStyle& own = found->second;
  if (!own.based_on)
    return own;

  // The parent's chain is resolved first. A missing or too-deep parent yields the empty style, so
  // the own values below still apply.
  ResolvedStyle merged =
      resolve_style_internal(*own.based_on, written, depth + 1, warnings, counts);
  // name, style_id and based_on always come from the style itself, even when its name is empty.
  // The optional properties override only when set, so a bold of false still overrides an
  // inherited true.
  merged.name = own.name;
  merged.style_id = own.style_id;
  merged.based_on = own.based_on;
  if (own.font)
    merged.font = own.font;
  if (own.color)
    merged.color = own.color;
  if (own.sz)
    merged.sz = own.sz;
  if (own.outline_lvl)
    merged.outline_lvl = own.outline_lvl;
  if (own.bold)
    merged.bold = own.bold;
  if (own.italic)
    merged.italic = own.italic;
  if (own.num_id)
    merged.num_id = own.num_id;
  if (own.num_level)
    merged.num_level = own.num_level;
  return merged;
}

types::StyleMap parse_styles(zip::ZipArchive& archive, std::vector<Warning>& warnings,
                             types::DocxPackageIssueCounts& counts) {
  Result<std::vector<std::byte>> part = rels::read_zip_entry(archive, kStylesPart);
  if (!part) {
    warnings.push_back(Warning{"Optional style part missing: " + std::string(kStylesPart) +
                                   ". Paragraphs will use decoder defaults.",
                               std::nullopt, WarningKind::MissingPart});
    return {};
  }
  const types::StyleMap written = read_written_styles(part.value(), warnings, counts);

  // Resolve in id order, so the warnings do not depend on hash-map order.
  std::vector<std::string_view> ids;
  ids.reserve(written.size());
  for (const auto& entry : written)
    ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());

  types::StyleMap resolved;
  resolved.reserve(written.size());
  // Each style is resolved on its own from the written map, so a missing ancestor warns once for
  // every style that reaches it.
  for (std::string_view id : ids) {
    resolved.emplace(std::string(id), resolve_style_internal(id, written, 0, warnings, counts));
  }
  return resolved;
}

}  // namespace kivo::formats::docx::styles
