/*
 * Reads word/numbering.xml in one streaming pass into two tables: the levels of each abstract
 * definition with an ordered flag, and the link from each numbering id to its abstract id. It then
 * joins them into a map keyed by numbering id and level. read_definitions tracks the element it is
 * inside through optional ids and a level/format pair. These are set on start or self-closing tags
 * and cleared on the matching end tag, so a level is recorded only when its end tag arrives.
 * parse_numbering sorts the links before joining so warnings come in a stable order, and
 * is_ordered is the lookup callers use afterwards.
 */
#include "formats/docx/numbering.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>

#include "formats/docx/rels.hpp"
#include "formats/xml/tokenizer.hpp"
#include "formats/xml_utils.hpp"

namespace kivo::formats::docx::numbering {

namespace {

using model::Warning;
using model::WarningKind;
using xml::EventKind;
using xml_utils::attr_by_local_name;
using xml_utils::local_name;

constexpr std::string_view kNumberingPart = "word/numbering.xml";

// Stops at the largest uint32_t instead of wrapping, so an issue counter never falls back to zero.
uint32_t saturating_increment(uint32_t value) {
  return value == std::numeric_limits<uint32_t>::max() ? value : value + 1;
}

// What the part defines before abstract and concrete definitions are joined.
struct Definitions {
  // A later definition of the same abstract id and level overwrites the earlier one.
  std::unordered_map<std::string, std::map<uint8_t, bool>>
      abstract_levels;  // abstract id -> level -> ordered
  // Numbering id to abstract id; a repeated numbering id keeps the last abstractNumId read.
  std::unordered_map<std::string, std::string> num_to_abstract;
};

// Fills `definitions` in one pass and stops at the first tokenizer error, keeping everything
// recorded before it; the caller still joins that partial result.
void read_definitions(std::span<const std::byte> part, Definitions& definitions,
                      std::vector<Warning>& warnings, types::DocxPackageIssueCounts& counts) {
  std::optional<std::string> abstract_id;
  std::optional<std::string> num_id;
  // The current level as a flag and a value: an optional<uint8_t> here trips a false
  // maybe-uninitialized warning in g++ 12.
  bool has_level = false;
  uint8_t level = 0;
  std::optional<std::string> format;
  xml::XmlTokenizer tokenizer(part);
  for (;;) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      return;
    if (event.kind == EventKind::Error) {
      counts.malformed_auxiliary_xml = saturating_increment(counts.malformed_auxiliary_xml);
      warnings.push_back(Warning{"XML parse error in numbering.xml: " + tokenizer.error(),
                                 std::nullopt, WarningKind::MalformedContent});
      return;
    }
    const std::string_view name = local_name(event.name);
    if (event.kind == EventKind::Start) {
      if (name == "abstractNum") {
        // Without the attribute abstract_id keeps its value, which is empty after a closed
        // previous abstractNum, so the levels inside are dropped.
        if (auto value = attr_by_local_name(event, "abstractNumId"))
          abstract_id = std::move(value);
      } else if (name == "num") {
        if (auto value = attr_by_local_name(event, "numId"))
          num_id = std::move(value);
      } else if (name == "lvl") {
        // An ilvl that does not parse as a decimal byte, such as "x", clears has_level so the
        // level is dropped at its end tag; a lvl with no ilvl leaves both fields unchanged.
        if (auto value = attr_by_local_name(event, "ilvl")) {
          const std::optional<uint8_t> parsed = xml_utils::parse_decimal_u8(*value);
          has_level = parsed.has_value();
          level = parsed.value_or(0);
        }
      }
    } else if (event.kind == EventKind::Empty) {
      // Only the self-closing form is read: a numFmt written with start and end tags sets no
      // format.
      if (name == "numFmt") {
        if (auto value = attr_by_local_name(event, "val"))
          format = std::move(value);
      } else if (name == "abstractNumId" && num_id) {
        if (auto value = attr_by_local_name(event, "val"))
          definitions.num_to_abstract[*num_id] = std::move(*value);
      }
    } else if (event.kind == EventKind::End) {
      if (name == "lvl") {
        // A lvl inside a num's lvlOverride has no current abstract id and is ignored. Only the
        // exact lowercase "bullet" and "none" count as unordered, so "Bullet" or "upperRoman" give
        // true.
        if (abstract_id && has_level && format) {
          definitions.abstract_levels[*abstract_id][level] =
              *format != "bullet" && *format != "none";
        }
        // Clearing here keeps one level's ilvl or format from carrying into the next lvl.
        has_level = false;
        format.reset();
      } else if (name == "abstractNum") {
        abstract_id.reset();
      } else if (name == "num") {
        num_id.reset();
      }
    }
  }
}

}  // namespace

types::NumberingMap parse_numbering(zip::ZipArchive& archive, std::vector<Warning>& warnings,
                                    types::DocxPackageIssueCounts& counts) {
  Result<std::vector<std::byte>> part = rels::read_zip_entry(archive, kNumberingPart);
  // Any read failure, missing or otherwise, gives an empty map with no warning and no count.
  if (!part)
    return {};
  Definitions definitions;
  read_definitions(part.value(), definitions, warnings, counts);

  // Join in numbering-id order, so the warnings do not depend on hash-map order.
  std::vector<const std::pair<const std::string, std::string>*> links;
  links.reserve(definitions.num_to_abstract.size());
  for (const auto& link : definitions.num_to_abstract)
    links.push_back(&link);
  // Ids compare as text, so "10" sorts before "9".
  std::sort(links.begin(), links.end(),
            [](const auto* left, const auto* right) { return left->first < right->first; });

  types::NumberingMap numbering;
  for (const auto* link : links) {
    const auto levels = definitions.abstract_levels.find(link->second);
    // An abstract id whose levels all lack a numFmt has no entry here either, so it warns like an
    // unknown id.
    if (levels == definitions.abstract_levels.end()) {
      counts.missing_abstract_numbering = saturating_increment(counts.missing_abstract_numbering);
      warnings.push_back(Warning{"Numbering definition '" + link->first +
                                     "' references missing abstract numbering '" + link->second +
                                     "'",
                                 std::nullopt, WarningKind::PartialExtraction});
      continue;
    }
    // Every level is copied under this numbering id, so two ids sharing one abstract definition
    // each get the full set.
    for (const auto& [level, ordered] : levels->second) {
      numbering.insert_or_assign(types::NumberingKey{link->first, level}, ordered);
    }
  }
  return numbering;
}

std::optional<bool> is_ordered(const types::NumberingMap& numbering, std::string_view num_id,
                               uint8_t level) {
  // No entry means the level was never recorded with a format for this numbering id.
  const auto found = numbering.find(types::NumberingKey{std::string(num_id), level});
  if (found == numbering.end())
    return std::nullopt;
  return found->second;
}

}  // namespace kivo::formats::docx::numbering
