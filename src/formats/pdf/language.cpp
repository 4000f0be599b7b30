/*
 * Finds the language a PDF declares by reading the catalog's /Lang and the XMP packet's
 * dc:language, trimming each and preferring /Lang. Both sources are always read, so a failure or a
 * malformed value in either adds its own warning even when the other source supplies the answer.
 * Warnings are appended to the caller's vector.
 */
#include "formats/pdf/language.hpp"

#include "formats/pdf/engine/catalog_info.hpp"
#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/engine/text_string.hpp"
#include "formats/pdf/pages/text/span_rules.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::pdf::language {
namespace {

// Warnings made here carry only a message and a kind, with the middle field left as nullopt.
void warn(std::vector<model::Warning>& warnings, std::string message, model::WarningKind kind) {
  warnings.push_back(model::Warning{std::move(message), std::nullopt, kind});
}

std::optional<std::string> catalog_language(const engine::Document& document,
                                            std::vector<model::Warning>& warnings) {
  // An unreadable catalog is a partial extraction rather than malformed content, and it ends the
  // /Lang lookup.
  engine::Outcome<engine::Object> catalog = document.catalog();
  if (!catalog.ok()) {
    warn(warnings, "Failed to read PDF catalog while extracting /Lang: " + catalog.error().message,
         model::WarningKind::PartialExtraction);
    return std::nullopt;
  }
  const engine::Object* lang = catalog->get("Lang");
  // A catalog without /Lang is not a fault, so no warning is added.
  if (lang == nullptr)
    return std::nullopt;
  // Any PDF value may be stored as an indirect object; a reference is followed once.
  engine::Object resolved;
  // If loading fails, lang still points at the reference, which is not a string, so the
  // malformed-content warning below is raised.
  if (lang->is_ref()) {
    engine::Outcome<engine::Object> loaded = document.load(lang->ref());
    if (loaded.ok()) {
      resolved = std::move(*loaded);
      lang = &resolved;
    }
  }
  if (!lang->is_string()) {
    warn(warnings, "PDF catalog /Lang entry is not a string", model::WarningKind::MalformedContent);
    return std::nullopt;
  }
  // The raw string is decoded as a PDF text string before trimming; a /Lang of only white space
  // gives nullopt with no warning.
  return normalize_language_tag(engine::decode_text_string(lang->text()));
}

std::optional<std::string> xmp_language(const engine::Document& document,
                                        std::vector<model::Warning>& warnings) {
  engine::Outcome<std::optional<std::vector<std::byte>>> xmp = document.xmp_metadata();
  if (!xmp.ok()) {
    warn(warnings, "Failed to extract XMP language metadata: " + xmp.error().message,
         model::WarningKind::PartialExtraction);
    return std::nullopt;
  }
  // A document without an XMP packet gives nullopt silently.
  if (!xmp->has_value())
    return std::nullopt;
  const std::vector<std::byte>& packet = **xmp;
  // The packet's bytes are viewed as characters without a copy and parsed for dc:language.
  std::optional<std::string> language = engine::xmp_dc_language(
      std::string_view(reinterpret_cast<const char*>(packet.data()), packet.size()));
  if (!language)
    return std::nullopt;
  return normalize_language_tag(std::move(*language));
}

}  // namespace

std::optional<std::string> normalize_language_tag(std::string tag) {
  // The trimmed view points into tag, so it is copied into a new string before tag goes away; for
  // example "  en-US\n" becomes "en-US".
  const std::string_view trimmed = pages::text::trim_white_space(tag);
  if (trimmed.empty())
    return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> extract_declared_document_language(
    const engine::Document& document, std::vector<model::Warning>& warnings) {
  std::optional<std::string> from_catalog = catalog_language(document, warnings);
  // XMP is read even when /Lang was found, so that its warnings are recorded and the two values
  // can be compared.
  std::optional<std::string> from_xmp = xmp_language(document, warnings);
  // The comparison is exact after trimming, so "en-US" and "en-us" count as a conflict.
  if (from_catalog && from_xmp && *from_catalog != *from_xmp) {
    warn(warnings,
         model::str_cat("Conflicting PDF language declarations: catalog /Lang='", *from_catalog,
                        "' vs XMP dc:language='", *from_xmp, "'; using catalog /Lang"),
         model::WarningKind::PartialExtraction);
  }
  if (from_catalog)
    return from_catalog;
  return from_xmp;
}

}  // namespace kivo::formats::pdf::language
