/*
 * Reads three document-level facts: the catalog's /MarkInfo flags, whether an XFA form replaces
 * the pages, and the XMP dc:language. The two catalog readers resolve an indirect entry one level
 * through the loader and keep the loaded object in a local holder, so the pointer they go on with
 * stays valid. xmp_dc_language scans the XMP text without an XML parser. It cuts the first
 * dc:language body with element_body, narrows it to the first rdf:li when one is present, then
 * trims the text and decodes its entities.
 */
#include "formats/pdf/engine/catalog_info.hpp"

#include <charconv>

#include "formats/pdf/engine/page_content.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::pdf::engine {
namespace {

std::string_view trim(std::string_view text) {
  const auto is_space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
  while (!text.empty() && is_space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_space(text.back()))
    text.remove_suffix(1);
  return text;
}

// Replaces the five named entities and decimal or hex character references with their UTF-8 bytes.
// An ampersand whose entity is unknown or whose number does not parse is copied as-is, and
// scanning resumes at the next byte. Example: "&#x41;" parses 0x41, appends "A" and jumps past the
// semicolon.
std::string decode_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t semi = text[pos] == '&' ? text.find(';', pos) : std::string_view::npos;
    // A semicolon more than 10 bytes away is taken as belonging to no entity, so a stray ampersand
    // does not swallow text.
    if (semi == std::string_view::npos || semi - pos > 10) {
      out.push_back(text[pos++]);
      continue;
    }
    const std::string_view entity = text.substr(pos + 1, semi - pos - 1);
    std::uint32_t code = 0;
    bool known = true;
    if (entity == "amp")
      code = '&';
    else if (entity == "lt")
      code = '<';
    else if (entity == "gt")
      code = '>';
    else if (entity == "quot")
      code = '"';
    else if (entity == "apos")
      code = '\'';
    else if (entity.size() > 2 && entity[0] == '#' && (entity[1] == 'x' || entity[1] == 'X'))
      known = std::from_chars(entity.data() + 2, entity.data() + entity.size(), code, 16).ec ==
              std::errc();
    else if (entity.size() > 1 && entity[0] == '#')
      known =
          std::from_chars(entity.data() + 1, entity.data() + entity.size(), code).ec == std::errc();
    else
      known = false;
    if (!known) {
      out.push_back(text[pos++]);
      continue;
    }
    model::append_utf8(out, code);
    pos = semi + 1;
  }
  return out;
}

// The content between the start tag beginning at `open` and its matching close tag `close_tag`.
std::optional<std::string_view> element_body(std::string_view xml, std::size_t open,
                                             std::string_view close_tag) {
  const std::size_t tag_end = xml.find('>', open);
  // A self-closing tag such as <dc:language/> has no body, so it yields nullopt.
  if (tag_end == std::string_view::npos || xml[tag_end - 1] == '/')
    return std::nullopt;
  // The close tag is searched from the end of the start tag, so the body excludes the tag's
  // attributes.
  const std::size_t close = xml.find(close_tag, tag_end);
  if (close == std::string_view::npos)
    return std::nullopt;
  return xml.substr(tag_end + 1, close - tag_end - 1);
}

}  // namespace

Outcome<MarkInfo> read_mark_info(const Object& catalog, const ObjectLoader& load) {
  MarkInfo info;
  const Object* entry = catalog.get("MarkInfo");
  if (entry == nullptr)
    return info;
  Object loaded;
  // Only one level of reference is followed; `loaded` owns the object that `entry` then points
  // into.
  if (entry->is_ref()) {
    Outcome<Object> resolved = load(entry->ref());
    if (!resolved.ok())
      return resolved.error();
    loaded = std::move(*resolved);
    entry = &loaded;
  }
  if (!entry->has_dict())
    return info;
  // A key counts only when it is a boolean true; any other type or an absent key reads as false.
  const auto flag = [entry](std::string_view key) {
    const Object* value = entry->get(key);
    return value != nullptr && value->is_bool() && value->as_bool();
  };
  info.marked = flag("Marked");
  info.suspects = flag("Suspects");
  info.user_properties = flag("UserProperties");
  return info;
}

bool is_dynamic_xfa_form(const Object& catalog, const ObjectLoader& load) {
  const auto resolved = [&load](const Object* entry, Object& holder) -> const Object* {
    if (entry == nullptr || !entry->is_ref())
      return entry;
    Outcome<Object> loaded = load(entry->ref());
    if (!loaded.ok())
      return nullptr;
    holder = std::move(*loaded);
    return &holder;
  };
  Object form_holder;
  const Object* form = resolved(catalog.get("AcroForm"), form_holder);
  if (form == nullptr || !form->has_dict())
    return false;
  const Object* xfa = form->get("XFA");
  // The XFA value is only type-checked here; a reference is not loaded.
  if (xfa == nullptr || !(xfa->is_ref() || xfa->is_array() || xfa->is_stream()))
    return false;
  const Object* needs_rendering = catalog.get("NeedsRendering");
  // Only a direct boolean true counts; this entry is not resolved through the loader.
  if (needs_rendering != nullptr && needs_rendering->is_bool() && needs_rendering->as_bool())
    return true;
  Object fields_holder;
  const Object* fields = resolved(form->get("Fields"), fields_holder);
  // A null result here, or a /Fields array with no entries, means no AcroForm field stands beside
  // the XFA.
  return fields == nullptr || (fields->is_array() && fields->size() == 0);
}

std::optional<std::string> xmp_dc_language(std::string_view xml) {
  const std::size_t open = xml.find("<dc:language");
  if (open == std::string_view::npos)
    return std::nullopt;
  const std::optional<std::string_view> body = element_body(xml, open, "</dc:language>");
  if (!body)
    return std::nullopt;
  std::string_view value = *body;
  // Only the first rdf:li inside the language body is taken; others in the bag are ignored.
  if (const std::size_t item = body->find("<rdf:li"); item != std::string_view::npos) {
    const std::optional<std::string_view> item_body = element_body(*body, item, "</rdf:li>");
    if (!item_body)
      return std::nullopt;
    value = *item_body;
  }
  std::string text = decode_entities(trim(value));
  // Text still holding '<' is rejected, whether from nested markup or from a decoded &lt;.
  if (text.empty() || text.find('<') != std::string::npos)
    return std::nullopt;
  return text;
}

}  // namespace kivo::formats::pdf::engine
