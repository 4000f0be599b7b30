/*
 * Gathers a PDF's document-level metadata: format, file size, encryption, text-extraction
 * permission and title, plus the page count and media-box dimensions. document_facts fills in the
 * facts that need no page walk. add_pages then adds the pages, or document_metadata adds them from
 * dimensions the caller already has. The title comes from the information dictionary and, only
 * when that gives nothing, from the XMP packet, which xmp_title searches as text with element_text
 * and resolve_references instead of parsing it as XML.
 */
#include "formats/pdf/metadata.hpp"

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/engine/text_string.hpp"
#include "model/utf8.hpp"
#include "model/number_text.hpp"
#include "model/unicode_text.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace kivo::formats::pdf::metadata {
namespace {

// Minimum that ignores a NaN operand.
float min_ignoring_nan(float a, float b) {
  // When exactly one operand is NaN the other is returned; when both are, the result is NaN.
  if (std::isnan(a))
    return b;
  if (std::isnan(b))
    return a;
  return a < b ? a : b;
}

model::PageDimensions from_box(float x, float y, float width, float height) {
  // The same box fills both box fields of the dimensions, followed by 0 and the box's width and
  // height.
  model::RawBox box{x, y, width, height};
  return model::PageDimensions{box, box, 0, width, height};
}

// A title as the document states it: trimmed, nothing when blank.
std::optional<std::string> title_text(std::string text) {
  // `trimmed` views into `text`, so it is copied into a new string before `text` goes out of
  // scope.
  const std::string_view trimmed = model::trim(text);
  if (trimmed.empty())
    return std::nullopt;
  return std::string(trimmed);
}

// The information dictionary's /Title (trailer /Info), decoded as a PDF text string.
std::optional<std::string> info_title(const engine::Document& document) {
  // The trailer is kept in a local so that `info` points into a live object. An /Info or /Title
  // that does not resolve, or that resolves to the wrong type, gives nothing rather than an error.
  const engine::Object trailer = document.trailer();
  const engine::Object* info = trailer.get("Info");
  if (info == nullptr)
    return std::nullopt;
  engine::Outcome<engine::Object> dict = document.resolve(*info);
  if (!dict.ok() || !dict->has_dict())
    return std::nullopt;
  const engine::Object* title = dict->get("Title");
  if (title == nullptr)
    return std::nullopt;
  engine::Outcome<engine::Object> value = document.resolve(*title);
  if (!value.ok() || !value->is_string())
    return std::nullopt;
  return title_text(engine::decode_text_string(value->text()));
}

// XML character data with the predefined entities and character references resolved; anything
// else is kept as written. (The PDF reader does not link the OOXML readers' XML helpers.)
std::string resolve_references(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (std::size_t pos = 0; pos < data.size(); ++pos) {
    // Only an '&' with a ';' at most 10 bytes later is a candidate, so the name between them is at
    // most 9 bytes; "&#x10FFFF;" (an 8-byte name) fits. Every other byte, and an '&' too far from
    // any ';', is copied as is.
    const std::size_t semi = data[pos] == '&' ? data.find(';', pos) : std::string_view::npos;
    if (semi == std::string_view::npos || semi - pos > 10) {
      out += data[pos];
      continue;
    }
    const std::string_view name = data.substr(pos + 1, semi - pos - 1);
    char32_t ch = 0;
    if (name == "amp") {
      ch = '&';
    } else if (name == "lt") {
      ch = '<';
    } else if (name == "gt") {
      ch = '>';
    } else if (name == "quot") {
      ch = '"';
    } else if (name == "apos") {
      ch = '\'';
    } else if (name.size() > 1 && name[0] == '#') {
      // "#x41" reads the digits "41" in base 16 and "#65" reads "65" in base 10; both give 'A'.
      // The value is used only when there are digits, strtoul consumed all of them, and it is at
      // most 0x10FFFF and not a surrogate.
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits(name.substr(hex ? 2 : 1));
      char* end = nullptr;
      const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      if (!digits.empty() && end != nullptr && *end == '\0' && value <= 0x10FFFF &&
          !(value >= 0xD800 && value <= 0xDFFF))
        ch = static_cast<char32_t>(value);
    }
    // ch stays 0 for an unknown name, for a rejected number and for "&#0;". The '&' is then copied
    // and the scan resumes right after it.
    if (ch == 0) {
      out += data[pos];
      continue;
    }
    model::append_utf8(out, ch);
    // Jumps to the ';', which the loop's increment then steps past.
    pos = semi;
  }
  return out;
}

std::string_view local_name(std::string_view qname) {
  // Drops everything up to the first colon: "dc:title" gives "title", and a name without a colon
  // comes back whole.
  const std::size_t colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// The text of the first element named `local` (any prefix) at or after `from`, with references
// resolved; nothing when there is none or it does not close.
std::optional<std::string> element_text(std::string_view xml, std::string_view local,
                                        std::size_t from, std::size_t until) {
  for (std::size_t open = xml.find('<', from); open != std::string_view::npos && open < until;
       open = xml.find('<', open + 1)) {
    // The tag name ends at whitespace, '/' or '>'. In a closing tag the '/' right after '<' makes
    // the name empty, so closing tags never match. A tag name that never ends stops the search.
    const std::size_t name_end = xml.find_first_of(" \t\r\n/>", open + 1);
    if (name_end == std::string_view::npos)
      return std::nullopt;
    if (local_name(xml.substr(open + 1, name_end - open - 1)) != local)
      continue;
    const std::size_t body = xml.find('>', name_end);
    // A matching element that closes itself ends the search with nothing; the search does not move
    // on to a later element.
    if (body == std::string_view::npos || xml[body - 1] == '/')
      return std::nullopt;
    // The text runs up to the next "</" of any element, and that "</" must not lie past `until`.
    const std::size_t close = xml.find("</", body);
    if (close == std::string_view::npos || close > until)
      return std::nullopt;
    return resolve_references(xml.substr(body + 1, close - body - 1));
  }
  return std::nullopt;
}

// XMP dc:title: its x-default alternative, else its first one, else its plain text.
std::optional<std::string> xmp_title(const engine::Document& document) {
  engine::Outcome<std::optional<std::vector<std::byte>>> data = document.xmp_metadata();
  if (!data.ok() || !*data)
    return std::nullopt;
  const std::string_view xml(reinterpret_cast<const char*>((*data)->data()), (*data)->size());
  // Only the first ":title" in the packet is examined, and it counts only when "dc" stands right
  // before it, as in "dc:title".
  const std::size_t start = xml.find(":title");
  if (start == std::string_view::npos || xml.substr(0, start).rfind("dc") != start - 2)
    return std::nullopt;
  // The search for the closing ":title>" starts past the 6 bytes of ":title". Without one, the
  // search runs to the end of the packet.
  const std::size_t end = xml.find(":title>", start + 6);
  const std::size_t until = end == std::string_view::npos ? xml.size() : end;
  // x-default is an xml:lang attribute value, so the search starts at the last '<' before it,
  // which opens that alternative's tag.
  const std::size_t preferred = xml.find("x-default", start);
  if (preferred != std::string_view::npos && preferred < until) {
    if (auto text = element_text(xml, "li", xml.rfind('<', preferred), until))
      return title_text(std::move(*text));
  }
  // Falls back to the first li inside dc:title when there is no x-default or when its element
  // gives no text.
  if (auto text = element_text(xml, "li", start, until))
    return title_text(std::move(*text));
  return std::nullopt;
}

}  // namespace

std::optional<std::string> document_title(const engine::Document& document) {
  // XMP is read only when the information dictionary gives no title, including a blank one.
  if (std::optional<std::string> title = info_title(document))
    return title;
  return xmp_title(document);
}

model::PageDimensions us_letter() {
  // 612 by 792 points is 8.5 by 11 inches at 72 points per inch.
  return from_box(0.0f, 0.0f, 612.0f, 792.0f);
}

model::PageDimensions extract_page_dims(const engine::Document& document, size_t page_index,
                                        std::vector<model::Warning>& warnings) {
  auto media_box = document.media_box(page_index);
  if (!media_box) {
    warnings.push_back(model::Warning{
        "Page " + std::to_string(page_index) +
            ": failed to read page dimensions, falling back to US Letter (612x792 pt)",
        static_cast<uint32_t>(page_index), model::WarningKind::MalformedContent});
    return us_letter();
  }
  // The corners are [x0 y0 x1 y1] in either order; for example, [612 792 0 0] gives origin (0, 0)
  // and a size of 612 by 792.
  const auto& corners = media_box.value();
  const float x0 = static_cast<float>(corners[0]);
  const float y0 = static_cast<float>(corners[1]);
  const float x1 = static_cast<float>(corners[2]);
  const float y1 = static_cast<float>(corners[3]);
  return from_box(min_ignoring_nan(x0, x1), min_ignoring_nan(y0, y1), std::fabs(x1 - x0),
                  std::fabs(y1 - y0));
}

std::vector<model::PageDimensions> collect_page_dims(const engine::Document& document,
                                                     size_t page_count) {
  std::vector<model::PageDimensions> dimensions;
  dimensions.reserve(page_count);
  // Fallback warnings go to a scratch vector that is cleared after each page, so it never grows.
  std::vector<model::Warning> discarded;
  for (size_t page_index = 0; page_index < page_count; ++page_index) {
    dimensions.push_back(extract_page_dims(document, page_index, discarded));
    discarded.clear();
  }
  return dimensions;
}

model::DocumentMetadata document_facts(const engine::Document& document, size_t file_size) {
  model::DocumentMetadata metadata;
  metadata.format = model::DocumentFormat::Pdf;
  metadata.file_size = file_size;
  metadata.pagination = {model::ValueOrigin::Observed, model::PaginationBasis::PhysicalPages};
  metadata.encrypted = document.is_encrypted();
  metadata.text_extraction_allowed = document.text_extraction_allowed();
  metadata.title = document_title(document);
  return metadata;
}

void add_pages(const engine::Document& document, model::DocumentMetadata& facts) {
  const size_t page_count = document.page_count();
  // The count is read once, so page_count and the dimensions cover the same pages.
  facts.page_count = model::saturating_narrow<uint32_t>(page_count);
  facts.page_dimensions = collect_page_dims(document, page_count);
}

model::DocumentMetadata document_metadata(const engine::Document& document, size_t file_size,
                                          std::vector<model::PageDimensions> dimensions) {
  model::DocumentMetadata metadata = document_facts(document, file_size);
  metadata.page_dimensions = std::move(dimensions);
  metadata.page_count = model::saturating_narrow<uint32_t>(document.page_count());
  return metadata;
}

DazError open_failure(const engine::EngineError& error) {
  return DazError::unsupported_format("Failed to open PDF: " + error.message);
}

}  // namespace kivo::formats::pdf::metadata
