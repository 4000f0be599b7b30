#include "formats/xlsx/workbook_support.hpp"

#include "formats/xlsx/xstring.hpp"

#include <span>
#include <string_view>
#include <unordered_map>

#include "formats/xlsx/number_format/builtin_formats.hpp"
#include "formats/xlsx/number_format/section.hpp"
#include "formats/xlsx/sheets/package.hpp"
#include "formats/xml/tokenizer.hpp"
#include "formats/xml_utils.hpp"

namespace kivo::formats::xlsx::workbook_support {

namespace {

using model::Warning;
using model::WarningKind;
using number_format::CellNumberFormat;
using xml::EventKind;
using xml_utils::local_name;

constexpr std::string_view kStylesPart = "xl/styles.xml";
constexpr std::string_view kSharedStringsPart = "xl/sharedStrings.xml";

// A format code after one more pass over the five predefined entities, for codes whose "&" was
// itself escaped in the file ("&amp;quot;" gives a double quote).
std::string unescape_predefined_entities(std::string_view code) {
  std::string out;
  out.reserve(code.size());
  for (size_t pos = 0; pos < code.size(); ++pos) {
    if (code[pos] == '&') {
      const size_t semicolon = code.find(';', pos + 1);
      if (semicolon != std::string_view::npos) {
        if (const auto ch =
                xml_utils::resolve_predefined_entity(code.substr(pos + 1, semicolon - pos - 1))) {
          out += *ch;
          pos = semicolon;
          continue;
        }
      }
    }
    out += code[pos];
  }
  return out;
}

std::optional<xml::Attribute> first_attribute(const xml::Event& tag, std::string_view local) {
  for (const xml::Attribute& attribute : tag.attributes()) {
    if (!attribute.malformed() && local_name(attribute.qname) == local)
      return attribute;
  }
  return std::nullopt;
}

// A numFmtId as the cell styles use it, worked out once however many styles name it: a workbook
// may hold a hundred thousand styles naming one long code.
struct ResolvedFormat {
  std::shared_ptr<const std::string> code;  // null: the id has no code
  CellNumberFormat format;
  std::shared_ptr<const number_format::CompiledFormat> compiled;  // null unless formatted
};

// The custom codes by id, and what each id named by a style resolved to.
struct FormatTable {
  std::unordered_map<uint32_t, std::string> custom;
  std::unordered_map<uint32_t, ResolvedFormat> resolved;
  // Compiled codes by text, so ids sharing a code share the compiled form.
  std::unordered_map<std::string, std::shared_ptr<const number_format::CompiledFormat>> compiled;
};

void read_num_fmt(const xml::Event& tag, FormatTable& table) {
  std::optional<uint32_t> id;
  std::optional<std::string> code;
  for (const xml::Attribute& attribute : tag.attributes()) {
    if (attribute.malformed())
      continue;
    const std::string_view local = local_name(attribute.qname);
    if (local == "numFmtId")
      id = xml_utils::parse_decimal_u32(xml_utils::attr_value(attribute));
    else if (local == "formatCode")
      code = unescape_predefined_entities(xml_utils::attr_value(attribute));
  }
  if (id && code) {
    table.custom.insert_or_assign(*id, std::move(*code));
    table.resolved.erase(*id);  // styles after this one see the new code
  }
}

const ResolvedFormat& resolve(uint32_t id, FormatTable& table) {
  if (const auto found = table.resolved.find(id); found != table.resolved.end())
    return found->second;
  ResolvedFormat resolved;
  if (const auto found = table.custom.find(id); found != table.custom.end())
    resolved.code = std::make_shared<const std::string>(found->second);
  else if (const auto builtin = number_format::builtin_num_fmt_code(id))
    resolved.code = std::make_shared<const std::string>(*builtin);
  if (resolved.code) {
    // A code longer than spreadsheets take is refused by the number formatter, which gives its
    // cells the General text with a warning; classed as a plain number, every such code gets
    // there, and no long affix is copied into each style.
    resolved.format =
        number_format::section::exceeds_format_code_limit(*resolved.code)
            ? CellNumberFormat{.kind = CellNumberFormat::Kind::Number, .prefix = {}, .suffix = {}}
            : number_format::parse_excel_number_format(*resolved.code);
    if (number_format::legacy::needs_number_formatter(resolved.format)) {
      auto& compiled = table.compiled[*resolved.code];
      if (!compiled)
        compiled = std::make_shared<const number_format::CompiledFormat>(*resolved.code);
      resolved.compiled = compiled;
    }
  }
  return table.resolved.emplace(id, std::move(resolved)).first->second;
}

void append_xf(const xml::Event& tag, FormatTable& table, WorkbookStyleProfile& profile) {
  const ResolvedFormat none;
  const ResolvedFormat* resolved = &none;
  if (const auto attribute = first_attribute(tag, "numFmtId")) {
    if (const auto id = xml_utils::parse_decimal_u32(xml_utils::attr_value(*attribute)))
      resolved = &resolve(*id, table);
  }
  profile.formats.push_back(resolved->format);
  profile.codes.push_back(resolved->code);
  profile.compiled.push_back(resolved->compiled);
}

}  // namespace

CellNumberFormat WorkbookStyleProfile::format_for_style(std::optional<uint32_t> style) const {
  if (!style || *style >= formats.size())
    return CellNumberFormat{};
  return formats[*style];
}

const number_format::CompiledFormat* WorkbookStyleProfile::compiled_for_style(
    std::optional<uint32_t> style) const {
  if (!style || *style >= compiled.size())
    return nullptr;
  return compiled[*style].get();
}

WorkbookStyleProfile load_style_profile(zip::ZipArchive& archive, std::vector<Warning>& warnings) {
  zip::ZipResult<std::vector<std::byte>> part = archive.read(kStylesPart);
  if (!part.ok()) {
    if (part.error().kind != zip::ZipErrorKind::EntryNotFound)
      warnings.push_back(Warning{
          "Failed to read ZIP part '" + std::string(kStylesPart) + "': " + part.error().description,
          std::nullopt, WarningKind::PartialExtraction});
    return {};
  }
  WorkbookStyleProfile profile;
  FormatTable table;
  bool in_cell_xfs = false;
  xml::XmlTokenizer tokenizer(sheets::as_text(part.value()), {.trim_text = true});
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      break;
    if (event.kind == EventKind::Error) {
      warnings.push_back(Warning{"Failed to parse xl/styles.xml: " + tokenizer.error(),
                                 std::nullopt, WarningKind::MalformedContent});
      return {};
    }
    const bool start = event.kind == EventKind::Start;
    if (!start && event.kind != EventKind::Empty && event.kind != EventKind::End)
      continue;
    const std::string_view local = local_name(event.name);
    if (local == "cellXfs") {
      if (start) {
        profile.formats.clear();
        profile.codes.clear();
        profile.compiled.clear();
        in_cell_xfs = true;
      } else if (event.kind == EventKind::End) {
        in_cell_xfs = false;
      }
    } else if (event.kind == EventKind::End) {
      continue;
    } else if (local == "numFmt") {
      read_num_fmt(event, table);
    } else if (local == "xf" && in_cell_xfs) {
      append_xf(event, table, profile);
    }
  }
  return profile;
}

std::optional<std::vector<std::string>> load_shared_strings(zip::ZipArchive& archive) {
  zip::ZipResult<std::vector<std::byte>> part = archive.read(kSharedStringsPart);
  if (!part.ok()) {
    if (part.error().kind == zip::ZipErrorKind::EntryNotFound)
      return std::vector<std::string>{};
    return std::nullopt;
  }
  std::vector<std::string> strings;
  std::string buffer;
  bool in_si = false;
  // The text of a string is that of its t elements; a phonetic run (rPh) is a reading guide
  // shown above the text, not part of it.
  uint32_t text_depth = 0;
  uint32_t phonetic_depth = 0;
  xml::XmlTokenizer tokenizer(sheets::as_text(part.value()));
  while (true) {
    const xml::Event& event = tokenizer.next();
    switch (event.kind) {
      case EventKind::Eof: return strings;
      case EventKind::Error: return std::nullopt;
      case EventKind::Start: {
        const std::string_view local = local_name(event.name);
        if (local == "si") {
          in_si = true;
          buffer.clear();
          text_depth = phonetic_depth = 0;
        } else if (local == "t") {
          ++text_depth;
        } else if (local == "rPh") {
          ++phonetic_depth;
        }
        break;
      }
      case EventKind::Empty:
        if (local_name(event.name) == "si")
          strings.emplace_back();
        break;
      case EventKind::End: {
        const std::string_view local = local_name(event.name);
        if (local == "si") {
          strings.push_back(xml_utils::to_nfc(decode_xstring_escapes(std::move(buffer))));
          in_si = false;
          buffer.clear();
        } else if (local == "t" && text_depth > 0) {
          --text_depth;
        } else if (local == "rPh" && phonetic_depth > 0) {
          --phonetic_depth;
        }
        break;
      }
      case EventKind::Text:
        if (in_si && text_depth > 0 && phonetic_depth == 0)
          xml_utils::append_utf8_lossy(event.text, buffer);
        break;
      case EventKind::Ref:
        if (in_si && text_depth > 0 && phonetic_depth == 0)
          xml_utils::append_reference(event.name, buffer);
        break;
    }
  }
}

}  // namespace kivo::formats::xlsx::workbook_support
