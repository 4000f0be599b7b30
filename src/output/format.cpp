#include "output/format.hpp"

#include <climits>
#include <cstddef>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace kivo::output {
namespace {

// Full Unicode lower-casing with the root locale, so the result does not depend on the
// process locale (a Turkish default would map "I" to dotless i). Invalid UTF-8 becomes U+FFFD.
std::string lower_case(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX))
    return std::string(text);  // never a format name
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string lowered;
  unicode.toUTF8String(lowered);
  return lowered;
}

}  // namespace

std::string_view to_string(OutputFormat format) {
  switch (format) {
    case OutputFormat::Json: return "json";
    case OutputFormat::Text: return "text";
    case OutputFormat::Markdown: return "markdown";
  }
  return "json";
}

std::variant<OutputFormat, FormatParseError> parse_output_format(std::string_view name) {
  const std::string lowered = lower_case(name);
  if (lowered == "json")
    return OutputFormat::Json;
  if (lowered == "text" || lowered == "txt")
    return OutputFormat::Text;
  if (lowered == "markdown" || lowered == "md")
    return OutputFormat::Markdown;
  return FormatParseError{"unknown format '" + lowered + "' (expected: json, text, markdown/md)"};
}

}  // namespace kivo::output
